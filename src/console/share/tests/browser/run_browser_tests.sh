#!/usr/bin/env bash
# Runs the share page's browser tests: playwright-core from the npm
# registry (installed once into the build folder, from the lock file) and
# Debian's chromium. Usage: run_browser_tests.sh SOURCE_FOLDER WORK_FOLDER SHARE_DEMO GAME
set -euo pipefail
source=$1 work=$2 demo=$3 game=$4
mkdir -p "$work"
cp "$source/package.json" "$source/package-lock.json" "$source"/*.mjs "$work/"
cd "$work"
if [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
SHARE_DEMO=$demo LEXUMO91_BINARY=$game CHROMIUM=${CHROMIUM:-/usr/bin/chromium} node --test --test-concurrency=1 share_page.test.mjs whole_game.test.mjs board_view.test.mjs
