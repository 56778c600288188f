#compdef huevix

local -a formats
formats=('rgb:RGB(255, 128, 0)' 'hex:0x0080FF (blue, green, red)' 'html:#FF8000'
    'css:rgb(255 128 0)' 'hsl:hsl(30 100% 50%)' 'hwb:hwb(30 0% 0%)'
    'oklch:oklch(0.7319 0.1858 52.98)' 'oklab:oklab(0.7319 0.1119 0.1484)'
    'lab:lab(67.8 45.5 74.8)' 'lch:lch(67.8 87.6 58.7)')

_arguments \
    '(- *)'{-h,--help}'[print the usage]' \
    '(- *)'{-v,--version}'[print the version]' \
    '(--pick)--print=-[print the colour when the program ends]::format:(($formats))' \
    '(--pick --color)--colour=[open the window with this colour]:colour code' \
    '(--pick --colour)--color=[open the window with this colour]:colour code' \
    '(--print --colour --color)--pick=-[pick one colour from the screen and print it]::format:(($formats))' \
    '(- *)--contrast[print how well a text colour reads on a background]:text colour code: :background colour code: '
