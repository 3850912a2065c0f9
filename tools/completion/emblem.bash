# bash completion for emblem: verbs, each verb's options, --size and
# --profile values, icns and PNG files and iconset folders.
_emblem()
{
    local cur prev verb
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    verb=${COMP_WORDS[1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "info convert create help version --help --version -V" -- "$cur"))
        return
    fi
    case $prev in
        --size)
            COMPREPLY=($(compgen -W "16 32 48 64 128 256 512 1024 16@2x 32@2x 128@2x 256@2x 512@2x" -- "$cur"))
            return ;;
        -o|--output|--iconset|--dark|--from)
            COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.@(icns|png)' -- "$cur"))
            return ;;
        --profile)
            COMPREPLY=($(compgen -W "every modern legacy" -- "$cur"))
            return ;;
        -p|--picture|-j|--jobs|--type)
            return ;;
    esac
    if [ "$verb" = help ]; then
        COMPREPLY=($(compgen -W "info convert create" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        case $verb in
            info) COMPREPLY=($(compgen -W "--json --verbose -v --check --jobs -j --help" -- "$cur")) ;;
            convert) COMPREPLY=($(compgen -W "--picture -p --size --type --largest --all --iconset --output -o --numbered
                                             --keep-paths --verbose -v --jobs -j --recompress --smallest --sync --help" -- "$cur")) ;;
            create) COMPREPLY=($(compgen -W "--output -o --profile --resize --from --upscale --dark --smallest --no-toc
                                            --verbose -v --help" -- "$cur")) ;;
        esac
        return
    fi
    if [ "$verb" = create ]; then
        COMPREPLY=($(compgen -f -X '!*.@(icns|png)' -- "$cur") $(compgen -d -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -X '!*.icns' -- "$cur") $(compgen -d -- "$cur"))
}
shopt -s extglob
complete -o filenames -F _emblem emblem
