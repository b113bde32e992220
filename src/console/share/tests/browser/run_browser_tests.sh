#!/usr/bin/env bash
# Runs the share page's browser tests: playwright-core from the npm
# registry (installed once into the build folder, from the lock file) and
# Debian's chromium. Usage: run_browser_tests.sh SOURCE_FOLDER WORK_FOLDER SHARE_DEMO
set -euo pipefail
source=$1 work=$2 demo=$3
mkdir -p "$work"
cp "$source/package.json" "$source/package-lock.json" "$source/share_page.test.mjs" "$work/"
cd "$work"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
SHARE_DEMO=$demo CHROMIUM=${CHROMIUM:-/usr/bin/chromium} node --test share_page.test.mjs
