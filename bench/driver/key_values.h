#pragma once

#include <string>
#include <vector>

namespace lexumo::bench {

// The driver's output: one key=value line per figure, read by bench/report.
void print(const std::string& key, double value);
void print(const std::string& key, long long value);
void print(const std::string& key, const std::string& value);

// Median, mean, min, max and count of a set of figures, as key_median...
void printSpread(const std::string& key, std::vector<double> values);

// The figures in order, as key_list=a,b,c with two decimals.
void printList(const std::string& key, const std::vector<double>& values);

}  // namespace lexumo::bench
