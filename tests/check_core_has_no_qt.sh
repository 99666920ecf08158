#!/bin/sh
# Fails when a folder below the Qt shell includes a Qt header.
root=${1:-.}
status=0
for dir in raster io media document view tools cli; do
    [ -d "$root/$dir" ] || continue
    hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]|Qt[A-Za-z]*/)' \
        --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$root/$dir")
    if [ -n "$hits" ]; then
        echo "Qt header included below ui/:"
        echo "$hits"
        status=1
    fi
done
[ $status -eq 0 ] && echo "no Qt header in the core folders"
exit $status
