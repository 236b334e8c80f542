"""PC colour numbers of what pyte shows."""
BASE = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5, "brown": 6,
        "white": 7, "default": 7}
BRIGHT = {"brightblack": 8, "brightblue": 9, "brightgreen": 10, "brightcyan": 11,
          "brightred": 12, "brightmagenta": 13, "brightyellow": 14, "brightwhite": 15}


def pc_colour(char):
    """Foreground colour 0-15 of a pyte cell."""
    if char.fg in BRIGHT:
        return BRIGHT[char.fg]
    return BASE.get(char.fg, -1) + (8 if char.bold else 0)


def pc_background(char):
    return BASE.get(char.bg, -1) if char.bg != "default" else 0
