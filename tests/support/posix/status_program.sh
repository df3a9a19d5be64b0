#!/bin/sh
# A stand-in for the setup package and the old uninstaller. It writes its
# arguments, one per line, to $FIXTURE_ARGS (when set), its process id to
# $FIXTURE_PIDS (when set), and then performs its steps, one per line: those
# of a step package (PACKAGE_STEPS, set in the lines put before this script,
# which end with the line "# end of the steps"),
# else those in $FIXTURE_STEPS. support/win32/status_program.cpp is the
# Windows program that does the same.
#   out FORMAT    printf FORMAT to standard output (octal escapes allowed)
#   block FORMAT  the same in a single write (at most 4096 bytes), so that the
#                 reader finds all of it in the pipe at once
#   pause         wait long enough for the reader to take what came so far
#   sleep SECONDS wait that long
#   err-flood N   write N bytes to standard error
#   out-flood N   write N bytes of "Progress=0.9" lines to standard output
#   line-flood N  write N bytes to standard output without a line break
#   grandchild    leave a process behind that holds the standard handles
#                 (its id goes to $FIXTURE_PIDS too)
#   linger        never end on its own
#   kill SIGNAL   die from a signal
#   exit CODE     end with an exit code
#   mark FILE     append the line "ran" to FILE
#   log FILE LABEL
#                 append LABEL, the program's path and its arguments, each
#                 after a "|", as one line to FILE
#   install-uninstaller STEP ; STEP ...
#                 make the folder of the "/D=" argument, write a step package
#                 with these steps there as "uninst.ep", and print the
#                 InstPath and UninstEp lines that name them
if [ -n "${FIXTURE_ARGS:-}" ]; then
    : > "$FIXTURE_ARGS"
    for arg in "$@"; do printf '%s\n' "$arg" >> "$FIXTURE_ARGS"; done
fi
[ -z "${FIXTURE_PIDS:-}" ] || echo $$ >> "$FIXTURE_PIDS"
while read -r verb rest; do
    case "$verb" in
        out) printf "$rest" ;;
        block) printf "$rest" | dd bs=4096 count=1 iflag=fullblock status=none ;;
        pause) sleep 0.4 ;;
        sleep) sleep "$rest" ;;
        err-flood) head -c "$rest" /dev/zero | tr '\0' 'e' >&2 ;;
        out-flood) yes 'Progress=0.9' | head -c "$rest" ;;
        line-flood) head -c "$rest" /dev/zero | tr '\0' 'x' ;;
        grandchild)
            sleep 600 &
            [ -z "${FIXTURE_PIDS:-}" ] || echo $! >> "$FIXTURE_PIDS"
            ;;
        linger) while :; do sleep 1; done ;;  # what it leaves when killed ends soon
        kill) kill -"$rest" $$ ;;
        exit) exit "$rest" ;;
        mark) echo ran >> "$rest" ;;
        log)
            {
                printf '%s|%s' "${rest##* }" "$0"
                for arg in "$@"; do printf '|%s' "$arg"; done
                echo
            } >> "${rest% *}"
            ;;
        install-uninstaller)
            dir=""
            for arg in "$@"; do case "$arg" in /D=*) dir="${arg#/D=}" ;; esac; done
            mkdir -p "$dir"
            steps="$(printf '%s\n' "$rest" | sed "s/ ; /\\n/g; s/'/'\\\\''/g")"
            # A step package: its steps, a line that ends them, then this script.
            {
                printf "#!/bin/sh\nPACKAGE_STEPS='%s'\n# end of the steps\n" "$steps"
                sed '1,/^# end of the steps$/d' "$0"
            } > "$dir/uninst.ep"
            chmod 755 "$dir/uninst.ep"
            printf 'InstPath=%s\nUninstEp=%s\n' "$dir" "$dir/uninst.ep"
            ;;
    esac
done <<STEPS
${PACKAGE_STEPS-$FIXTURE_STEPS}
STEPS
exit 0
