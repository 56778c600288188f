# bash completion for huevix

_huevix()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        --print | --pick)
            mapfile -t COMPREPLY < <(compgen -W 'rgb hex html css hsl hwb oklch oklab lab lch' -- "$cur")
            return
            ;;
        --colour | --color | --contrast)
            return
            ;;
    esac
    case $cur in
        --print=* | --pick=*)
            mapfile -t COMPREPLY < <(compgen -P "${cur%%=*}=" -W 'rgb hex html css hsl hwb oklch oklab lab lch' -- "${cur#*=}")
            return
            ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W '--help --version --print --colour --color --pick --contrast' -- "$cur")
}
complete -F _huevix huevix
