complete -c huevix -f
complete -c huevix -s h -l help -d 'Print the usage'
complete -c huevix -s v -l version -d 'Print the version'
complete -c huevix -l print -x -a 'rgb hex html css hsl hwb oklch oklab lab lch' -d 'Print the colour when the program ends'
complete -c huevix -l colour -x -d 'Open the window with this colour'
complete -c huevix -l color -x -d 'Open the window with this colour'
complete -c huevix -l pick -x -a 'rgb hex html css hsl hwb oklch oklab lab lch' -d 'Pick one colour from the screen and print it'
complete -c huevix -l contrast -x -d 'Print how well a text colour reads on a background'
