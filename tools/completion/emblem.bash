# bash completion for emblem: verbs, each verb's options, --size and
# --profile values, icns and PNG files and iconset folders.

# Adds what compgen offers for the word being completed, one name a line,
# so that a name with spaces stays one word.
_emblem_add()
{
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen "$@" -- "$cur")
}

_emblem()
{
    local cur prev verb
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    verb=${COMP_WORDS[1]}
    COMPREPLY=()
    if [ "$COMP_CWORD" -eq 1 ]; then
        _emblem_add -W "info convert create help version --help --version -V"
        return
    fi
    case $prev in
        --size)
            _emblem_add -W "16 32 48 64 128 256 512 1024 16@2x 32@2x 128@2x 256@2x 512@2x"
            return ;;
        -o|--output)
            _emblem_add -d
            if [ "$verb" = create ]; then
                _emblem_add -f -X '!*.icns'
            else
                _emblem_add -f -X '!*.png'
            fi
            return ;;
        --iconset)
            _emblem_add -d
            _emblem_add -f -X '!*.icns'
            return ;;
        --dark|--from)
            _emblem_add -d
            _emblem_add -f -X '!*.png'
            return ;;
        --profile)
            _emblem_add -W "every modern legacy"
            return ;;
        -p|--picture|-j|--jobs|--type)
            return ;;
    esac
    if [ "$verb" = help ]; then
        _emblem_add -W "info convert create"
        return
    fi
    if [[ $cur == -* ]]; then
        case $verb in
            info) _emblem_add -W "--json --verbose -v --check --jobs -j --help" ;;
            convert) _emblem_add -W "--picture -p --size --type --largest --all --iconset --output -o --numbered
                                     --keep-paths --verbose -v --quiet -q --jobs -j --recompress --smallest --sync --help" ;;
            create) _emblem_add -W "--output -o --profile --resize --from --upscale --dark --smallest --no-toc
                                    --verbose -v --quiet -q --help" ;;
        esac
        return
    fi
    if [ "$verb" = create ]; then
        _emblem_add -f -X '!*.@(icns|png)'
    else
        _emblem_add -f -X '!*.icns'
    fi
    _emblem_add -d
}
shopt -s extglob
complete -o filenames -F _emblem emblem
