/*
 * Writes figures to standard output as key=value lines; the spread and the list build longer keys
 * and go through the same print overloads.
 */
#include "key_values.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace lexumo::bench {

void print(const std::string& key, double value) {
    std::printf("%s=%.4g\n", key.c_str(), value);
}

// Callers cast ints and sizes to long long, since either would be ambiguous between this overload
// and the double one.
void print(const std::string& key, long long value) {
    std::printf("%s=%lld\n", key.c_str(), value);
}

void print(const std::string& key, const std::string& value) {
    std::printf("%s=%s\n", key.c_str(), value.c_str());
}

// Sorts its own copy, so the caller's order survives; an empty set prints no lines at all.
void printSpread(const std::string& key, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    // With an even count this is the upper middle figure: 1, 2, 3, 4 gives 3.
    print(key + "_median", values[values.size() / 2]);
    print(key + "_mean", sum / static_cast<double>(values.size()));
    print(key + "_min", values.front());
    print(key + "_max", values.back());
    print(key + "_count", static_cast<long long>(values.size()));
}

void printList(const std::string& key, const std::vector<double>& values) {
    std::string list;
    for (double value : values) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%.2f", list.empty() ? "" : ",", value);
        list += item;
    }
    print(key + "_list", list);
}

}  // namespace lexumo::bench
