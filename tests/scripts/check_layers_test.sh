#!/usr/bin/env bash
# scripts/check-layers on small trees: a clean one passes; an upward include,
# a sideways include between business subsystems and a library linking a
# higher one each fail, naming the file, the line and both layers.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# tree NAME: a small tree whose includes and links all go down.
tree() {
    local t=$work/$1
    mkdir -p "$t/core" "$t/platform/data" "$t/controls" "$t/views" "$t/masterdata" "$t/documents"
    printf '#pragma once\n' >"$t/core/code_page.h"
    printf '#pragma once\n#include "core/code_page.h"\n' >"$t/platform/data/query.h"
    printf '#include "platform/data/query.h"\n\n#include "core/code_page.h"\n#include "query_p.h"\n' \
        >"$t/platform/data/query.cpp"
    printf '#pragma once\n#include "platform/data/query.h"\n' >"$t/views/view.h"
    printf '#include "views/view.h"\n' >"$t/masterdata/client_ref.cpp"
    printf 'erp_add_library(core SOURCES code_page.cpp)\n' >"$t/core/CMakeLists.txt"
    printf 'erp_add_library(platform_data\n  SOURCES query.cpp\n  PUBLIC_DEPS core Qt6::Core)\n' \
        >"$t/platform/data/CMakeLists.txt"
    printf 'erp_add_library(views SOURCES view.cpp PUBLIC_DEPS platform_data)\n' >"$t/views/CMakeLists.txt"
    printf 'erp_add_library(controls SOURCES grid.cpp PUBLIC_DEPS platform_data)\n' >"$t/controls/CMakeLists.txt"
    echo "$t"
}

# expect NAME STATUS PATTERN...: the checker's exit status and lines of its output.
expect() {
    local name=$1 status=$2 out rc=0
    shift 2
    out=$("$check" "$work/$name" 2>&1) || rc=$?
    if [ "$rc" -ne "$status" ]; then
        echo "$name: exit status $rc, expected $status; output:"
        echo "$out"
        failed=1
        return
    fi
    for pattern in "$@"; do
        if ! grep -qF -- "$pattern" <<<"$out"; then
            echo "$name: no line with \"$pattern\" in:"
            echo "$out"
            failed=1
        fi
    done
}

tree clean >/dev/null
expect clean 0

t=$(tree upward)
printf '#include "platform/data/query.h"\n\n#include "core/code_page.h"\n#include "views/view.h"\n' \
    >"$t/platform/data/query.cpp"
expect upward 1 \
    'platform/data/query.cpp:4: includes "views/view.h": platform/data (layer platform) may not reach views (layer views), a higher layer'

t=$(tree sideways)
printf '#include "views/view.h"\n#include "documents/invoice.h"\n' >"$t/masterdata/client_ref.cpp"
expect sideways 1 'masterdata/client_ref.cpp:2: includes "documents/invoice.h"' 'a layer beside it'

t=$(tree linked)
printf 'erp_add_library(controls\n  SOURCES grid.cpp\n  PUBLIC_DEPS platform_data\n  PRIVATE_DEPS views)\n' \
    >"$t/controls/CMakeLists.txt"
expect linked 1 'controls/CMakeLists.txt:4: controls links views: controls (layer controls) may not reach views (layer views)'

# The start-up and main window (desk) sit above the views, beside the business
# subsystems: they may use the views, but nothing below them may include them,
# no subsystem may include them sideways, and the folder they left has no layer.
t=$(tree desk)
mkdir -p "$t/desk" "$t/shell/app"
printf '#include "views/view.h"\n#include "platform/data/query.h"\n' >"$t/desk/main_menu_form.cpp"
printf '#include "platform/data/query.h"\n#include "desk/startup.h"\n' >"$t/views/view.cpp"
printf '#include "views/view.h"\n#include "desk/main_menu_form.h"\n' >"$t/documents/invoice.cpp"
printf '#include "views/view.h"\n' >"$t/shell/app/startup.cpp"
printf 'erp_add_library(desk SOURCES main_menu_form.cpp PUBLIC_DEPS views)\n' >"$t/desk/CMakeLists.txt"
printf 'erp_add_library(views SOURCES view.cpp PUBLIC_DEPS platform_data PRIVATE_DEPS desk)\n' \
    >"$t/views/CMakeLists.txt"
expect desk 1 \
    'views/view.cpp:2: includes "desk/startup.h": views (layer views) may not reach desk (layer start-up and main window), a higher layer' \
    'views/CMakeLists.txt:1: views links desk: views (layer views) may not reach desk (layer start-up and main window), a higher layer' \
    'documents/invoice.cpp:2: includes "desk/main_menu_form.h": documents (layer business subsystems) may not reach desk (layer start-up and main window), a layer beside it' \
    'shell/app/startup.cpp: no layer for the folder shell/app' \
    'check-layers: 4 dependencies against the layering'

t=$(tree unmapped)
mkdir -p "$t/misc"
printf '#include "core/code_page.h"\n' >"$t/misc/helper.cpp"
expect unmapped 1 'misc/helper.cpp: no layer for the folder misc'

exit $failed
