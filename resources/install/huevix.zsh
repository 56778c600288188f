#compdef huevix

local -a formats
formats=('rgb:RGB(255, 128, 0)' 'hex:0x0080FF (blue, green, red)' 'html:#FF8000')

_arguments \
    '(- *)'{-h,--help}'[print the usage]' \
    '(- *)'{-v,--version}'[print the version]' \
    '(--pick)--print=-[print the colour when the program ends]::format:(($formats))' \
    '(--pick --color)--colour=[open the window with this colour]:colour code' \
    '(--pick --colour)--color=[open the window with this colour]:colour code' \
    '(--print --colour --color)--pick=-[pick one colour from the screen and print it]::format:(($formats))'
