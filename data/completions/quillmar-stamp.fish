# SPDX-License-Identifier: MIT
# fish completion for quillmar-stamp: options, palette colour names, fonts, folders, photos.

complete -c quillmar-stamp -s h -l help -d 'Show the help and exit'
complete -c quillmar-stamp -s v -l version -d 'Show the version and exit'
complete -c quillmar-stamp -s t -l text -x -d 'The watermark text'
complete -c quillmar-stamp -s c -l color -x -a 'White Grey Black Red Orange Blue' -d 'Text colour'
complete -c quillmar-stamp -l opacity -x -d 'Opacity of the text, 0 to 1'
complete -c quillmar-stamp -l font -x -a '(fc-list : family 2>/dev/null | string replace -r ",.*" "" | sort -u)' -d 'Font family'
complete -c quillmar-stamp -l font-size -x -d 'Font size in pixels of the photo'
complete -c quillmar-stamp -l text-gap -x -d 'Gap between copies in a row, in pixels'
complete -c quillmar-stamp -l row-gap -x -d 'Gap between rows, in pixels'
complete -c quillmar-stamp -s o -l out -x -a '(__fish_complete_directories)' -d 'Folder for the stamped files'
complete -c quillmar-stamp -s j -l jobs -x -d 'Photos stamped at the same time'
complete -c quillmar-stamp -l format -x -a 'png jpeg webp pdf' -d 'Output format'
complete -c quillmar-stamp -l quality -x -d 'Quality of jpeg, webp and pdf output, 1 to 100'
complete -c quillmar-stamp -l long-edge -x -a '1600 2560' -d 'Long edge of the results in pixels'
complete -c quillmar-stamp -s q -l quiet -d 'Report failures only'
