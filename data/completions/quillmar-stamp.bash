# SPDX-License-Identifier: MIT
# bash completion for quillmar-stamp: options, palette colour names, fonts, folders, photos.

_quillmar_stamp()
{
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        -h | --help | -v | --version)
            return
            ;;
        -c | --color)
            COMPREPLY=($(compgen -W 'White Grey Black Red Orange Blue' -- "$cur"))
            return
            ;;
        -o | --out)
            _filedir -d
            return
            ;;
        --font)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(fc-list : family 2>/dev/null | sed 's/,.*//' | sort -u)" -- "$cur"))
            COMPREPLY=("${COMPREPLY[@]// /\\ }")
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'png jpeg webp pdf' -- "$cur"))
            return
            ;;
        --long-edge)
            COMPREPLY=($(compgen -W '1600 2560' -- "$cur"))
            return
            ;;
        -t | --text | --opacity | --font-size | --text-gap | --row-gap | -j | --jobs | --quality)
            # A value of the user's own: nothing to offer.
            return
            ;;
    esac

    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --text= --color= --opacity=
            --font= --font-size= --text-gap= --row-gap= --out= --jobs= --format= --quality= --long-edge= --quiet
            -h -v -t -c -o -j -q' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir '@(jpg|jpeg|png|bmp|gif|webp|tif|tiff|apng|heic|heif|avif)'
} &&
    complete -F _quillmar_stamp quillmar-stamp
