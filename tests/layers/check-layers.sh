#!/usr/bin/env bash
# Holds every library and program of the build to the libraries it declares.
#   check-layers.sh MANIFEST CXX NM ROOT...
# MANIFEST has a line a target (see tests/layers/CMakeLists.txt):
#   name|library or program|folder|sources|project links|system items|binaries
# Two checks, each naming every slip it finds, and the status is 1 when
# there is any:
# - includes: every #include "..." of a target's files (its sources, and
#   the headers it owns) names a file of the target itself or of a library
#   it links, directly or through the libraries it links (transitively). A
#   file is the target's that lists it, a header the target of its source
#   of the same name, else the library whose folder holds it (the deepest
#   one), else the program whose sources stand beside it. Quoted names are
#   looked for beside the including file, then in each ROOT.
# - symbols: every symbol a target's objects leave undefined (nm) is
#   defined by the target itself, by a library it links (transitively), or
#   by the C and C++ runtime and the system libraries it and those libraries
#   declare (the files the linker opens for them, found by a link of an
#   empty program with --trace).
set -uo pipefail
export LC_ALL=C

if [ $# -lt 4 ]; then
    echo "usage: check-layers.sh MANIFEST CXX NM ROOT..." >&2
    exit 2
fi
manifest=$1
cxx=$2
nm=$3
shift 3
roots=("$@")
project=${roots[0]%/*}  # files are named from here in the messages

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A kind folder sources links system binaries owner
names=()
while IFS='|' read -r name k f s l y b; do
    [ -n "$name" ] || continue
    names+=("$name")
    kind[$name]=$k
    folder[$name]=$f
    sources[$name]=$s
    links[$name]=$l
    system[$name]=$y
    binaries[$name]=$b
    IFS=';' read -r -a files <<<"$s"
    for file in "${files[@]}"; do owner[$file]=$name; done
done <"$manifest"

if [ ${#names[@]} -eq 0 ]; then
    echo "layers: the manifest $manifest names no target" >&2
    exit 2
fi

failures=0
fail() {
    echo "layers: $*"
    failures=$((failures + 1))
}

# The libraries `name` links, directly or through others, one a line.
closure() {
    local -A seen=()
    local stack=("$1") current next
    while [ ${#stack[@]} -gt 0 ]; do
        current=${stack[-1]}
        unset 'stack[-1]'
        IFS=';' read -r -a next <<<"${links[$current]:-}"
        for lib in "${next[@]}"; do
            [ -n "$lib" ] && [ -z "${seen[$lib]:-}" ] || continue
            seen[$lib]=1
            stack+=("$lib")
        done
    done
    printf '%s\n' "${!seen[@]}" | sort
}

declare -A closures
for name in "${names[@]}"; do
    closures[$name]=$(closure "$name" | tr "\n" " ")
    closures[$name]=${closures[$name]% }
done

# The target a file of the project belongs to, in `of` (empty: none).
findOwner() {
    local path=$1 bestLength=0 name f stem=${1%.*} dir=${1%/*} file
    of=${owner[$path]:-}
    [ -z "$of" ] || return 0
    for f in "$stem.cpp" "$stem.c"; do
        of=${owner[$f]:-}
        [ -z "$of" ] || return 0
    done
    for name in "${names[@]}"; do
        [ "${kind[$name]}" = library ] || continue
        f=${folder[$name]}
        [ -n "$f" ] || continue
        case $path in
            "$f"/*) if [ ${#f} -gt $bestLength ]; then of=$name; bestLength=${#f}; fi ;;
        esac
    done
    [ -z "$of" ] || return 0
    for name in "${names[@]}"; do
        [ "${kind[$name]}" = program ] || continue
        IFS=';' read -r -a list <<<"${sources[$name]}"
        for file in "${list[@]}"; do
            if [ "${file%/*}" = "$dir" ]; then
                of=$name
                return 0
            fi
        done
    done
}

# --- includes --------------------------------------------------------------

# The files each target reads: its sources, and the headers it owns (below
# a library's folder, beside a program's sources).
declare -A filesOf
for name in "${names[@]}"; do
    IFS=';' read -r -a list <<<"${sources[$name]}"
    for file in "${list[@]}"; do [ -f "$file" ] && filesOf[$name]+="$file;"; done
done
searched=()
for name in "${names[@]}"; do
    if [ "${kind[$name]}" = library ]; then
        [ -n "${folder[$name]}" ] && searched+=("${folder[$name]}")
    else
        IFS=';' read -r -a list <<<"${sources[$name]}"
        for file in "${list[@]}"; do searched+=("${file%/*}"); done
    fi
done
if [ ${#searched[@]} -gt 0 ]; then
    while read -r header; do
        [ -n "${owner[$header]:-}" ] && continue  # listed as a source already
        findOwner "$header"
        [ -n "$of" ] && filesOf[$of]+="$header;"
    done < <(find "${searched[@]}" -name '*.h' -type f 2>/dev/null | sort -u)
fi

for name in "${names[@]}"; do
    allowed=" $name ${closures[$name]} "
    IFS=';' read -r -a list <<<"${filesOf[$name]:-}"
    for file in "${list[@]}"; do
        [ -n "$file" ] || continue
        while IFS=$'\t' read -r line included; do
            found=""
            for candidate in "${file%/*}/$included" "${roots[@]/%//$included}"; do
                if [ -f "$candidate" ]; then
                    found=$candidate
                    [[ $found != *..* && $found != */./* ]] || found=$(realpath -m "$found")
                    break
                fi
            done
            if [ -z "$found" ]; then
                fail "${file#"$project"/}:$line: $name includes \"$included\", which is no file of the project"
                continue
            fi
            findOwner "$found"
            if [ -z "$of" ]; then
                fail "${file#"$project"/}:$line: $name includes \"$included\", which belongs to no library"
            elif [[ $allowed != *" $of "* ]]; then
                fail "${file#"$project"/}:$line: $name includes \"$included\" of $of, which $name does not link" \
                     "(it links: ${closures[$name]:-nothing})"
            fi
        done < <(grep -n "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"" "$file" |
                 sed "s/^\([0-9]*\):[[:space:]]*#[[:space:]]*include[[:space:]]*\"\([^\"]*\)\".*/\1\t\2/")
    done
done

# --- symbols ---------------------------------------------------------------

binariesOf() {
    IFS=';' read -r -a list <<<"${binaries[$1]}"
    for file in "${list[@]}"; do [ -n "$file" ] && echo "$file"; done
}

# What each target defines, and who defines what (symbol, target).
: >"$work/index"
for name in "${names[@]}"; do
    mapfile -t files < <(binariesOf "$name")
    if [ ${#files[@]} -eq 0 ]; then
        : >"$work/$name.defined"
        continue
    fi
    for file in "${files[@]}"; do
        if [ ! -f "$file" ]; then
            echo "layers: $file of $name is not built" >&2
            exit 2
        fi
    done
    "$nm" -P -g --defined-only "${files[@]}" 2>/dev/null |
        awk 'NF >= 2 && $2 ~ /^[A-Za-z]$/ { print $1 }' | sort -u >"$work/$name.defined"
    sed "s/\$/ $name/" "$work/$name.defined" >>"$work/index"
done
sort -k1,1 -o "$work/index" "$work/index"

# The runtime and system definitions for a list of link items, once a list.
printf 'int main() { return 0; }\n' >"$work/empty.cpp"
if ! "$cxx" -c "$work/empty.cpp" -o "$work/empty.o"; then
    echo "layers: $cxx cannot compile an empty program" >&2
    exit 2
fi
declare -A externals
externalsFor() {
    local items=$1 key
    external=""
    key=$(printf '%s' "$items" | cksum | cut -d' ' -f1)
    if [ -z "${externals[$key]:-}" ]; then
        local args=()
        IFS=';' read -r -a args <<<"$items"
        local out="$work/external.$key"
        if ! "$cxx" -o "$work/probe" "$work/empty.o" "${args[@]}" -Wl,--trace >"$work/trace" 2>&1; then
            echo "layers: the system libraries cannot be linked: ${args[*]}" >&2
            cat "$work/trace" >&2
            exit 2
        fi
        sed -n -e 's/^-l[^ ]* (\(.*\))$/\1/p' -e '/^\//p' "$work/trace" | grep -v "empty.o$" | sort -u |
            while read -r file; do
                case $file in
                    *.so | *.so.*) "$nm" -D -P --defined-only "$file" 2>/dev/null ;;
                    *) "$nm" -P -g --defined-only "$file" 2>/dev/null ;;
                esac
            done | awk 'NF >= 2 && $2 ~ /^[A-Za-z]$/ { sub(/@.*/, "", $1); print $1 }' >"$out.list"
        # What the linker itself defines for every program.
        printf '%s\n' _GLOBAL_OFFSET_TABLE_ _DYNAMIC __ehdr_start __executable_start __dso_handle >>"$out.list"
        sort -u "$out.list" >"$out"
        externals[$key]=$out
    fi
    external=${externals[$key]}
}

for name in "${names[@]}"; do
    mapfile -t files < <(binariesOf "$name")
    [ ${#files[@]} -gt 0 ] || continue
    items=${system[$name]}
    for lib in ${closures[$name]}; do [ -n "${system[$lib]}" ] && items="$items;${system[$lib]}"; done
    externalsFor "${items#;}"
    systemShown=${items#;}
    {
        cat "$work/$name.defined" "$external"
        for lib in ${closures[$name]}; do cat "$work/$lib.defined"; done
    } | sort -u >"$work/allowed"
    # Each strong undefined symbol with the object that uses it.
    "$nm" -A -P -u "${files[@]}" 2>/dev/null |
        awk '$3 == "U" { object = $1; sub(/:$/, "", object); sub(/.*\//, "", object)
                      sub(/.*\[/, "", object); sub(/\]$/, "", object); print $2, object }' |
        sort -k1,1 -u >"$work/used"
    join -v1 "$work/used" "$work/allowed" >"$work/missing"
    while read -r symbol object; do
        readable=$(c++filt "$symbol" 2>/dev/null || echo "$symbol")
        definers=$(join "$work/index" <(echo "$symbol") | awk '{ print $2 }' | sort -u | tr '\n' ' ')
        definers=${definers% }
        if [ -n "$definers" ]; then
            fail "$name ($object) uses $readable, which $definers defines; $name does not link $definers" \
                 "(it links: ${closures[$name]:-nothing})"
        else
            fail "$name ($object) uses $readable, which nothing $name links defines" \
                 "(it links: ${closures[$name]:-nothing}; beside the C and C++ runtime: ${systemShown:-nothing})"
        fi
    done <"$work/missing"
done

if [ $failures -gt 0 ]; then
    echo "layers: $failures slip(s) across the layers"
    exit 1
fi
echo "layers: ${#names[@]} targets hold to what they link"
