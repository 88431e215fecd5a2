#!/usr/bin/env bash
# Writes beside a loadable module the list of the libraries it needs
# (MODULE.needs, one path a line) in the order the program loads them one at
# a time before the module (platform/os/LoadableModule.h): the dynamic
# loader's own order (ldd: breadth first from the module) reversed, so that
# a library comes after those it needs; one that comes before some of them
# brings them with its own load. An empty list when ldd cannot tell: the
# module then loads all at once.
#   tools/module-needs.sh MODULE
set -uo pipefail

module=$1
ldd "$module" 2>/dev/null | awk '$2 == "=>" && substr($3, 1, 1) == "/" { print $3 }' | tac >"$module.needs.new"
mv "$module.needs.new" "$module.needs"
