#!/usr/bin/env bash
# Runs the web page's browser tests: playwright-core from the npm registry
# (installed once into the build folder, from the lock file) and Debian's
# chromium, against the built page served on loopback.
# Usage: run_browser_tests.sh SOURCE_TREE TESTS_FOLDER WORK_FOLDER PAGE_FOLDER
set -euo pipefail
tree=$1 source=$2 work=$3 page=$4
mkdir -p "$work"
cp "$source/package.json" "$source/package-lock.json" "$source"/*.mjs "$work/"
cd "$work"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
LEXUMO_SOURCE=$tree LEXUMO_WEB_PAGE=$page CHROMIUM=${CHROMIUM:-/usr/bin/chromium} node --test --test-concurrency=1 web_page.test.mjs
