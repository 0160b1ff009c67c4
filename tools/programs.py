"""What the checks outside the programs know of each window: where it opens, how large its
client area is (pixels at 15 twips a pixel), and boxes that hold Arabic captions."""

PROGRAMS = {
    "varnok": {
        "client": (89, 82, 450, 304),
        # the headings Label2 and Label3, inside the convert button
        "arabic": [(376, 24, 57, 25), (8, 24, 57, 17), (148, 186, 145, 13)],
    },
    "skelvi": {
        "client": (102, 84, 426, 292),
        # the note Label16, the unknown Label1, inside the result button
        "arabic": [(8, 0, 313, 49), (288, 56, 41, 25), (316, 228, 73, 25)],
        "help_button": (328, 0, 97, 25),
        "help_client": (90, 23, 451, 453),
    },
    "brunthe": {
        "client": (36, 96, 571, 312),
        # the note Label9, the column headings Label1 and Label2
        "arabic": [(152, 8, 297, 25), (416, 64, 89, 25), (248, 64, 113, 17)],
    },
}

# Controls the benchmark looks at, by window and name: boxes in the window's pixels (frames'
# offsets added).
CONTROLS = {
    "varnok": {
        "Form1": {
            "Label2": (376, 24, 57, 25), "Label3": (8, 24, 57, 17), "Command1": (144, 184, 153, 17),
            "Option3": (128, 240, 73, 17), "List7": (264, 56, 105, 82), "List8": (72, 56, 105, 82),
        },
    },
    "skelvi": {
        "Form1": {
            "Label16": (8, 0, 313, 49), "Label1": (288, 56, 41, 25), "Command1": (312, 224, 81, 33),
            "Command3": (328, 0, 97, 25),
        },
        "Form2": {"Label1": (288, 0, 161, 17), "Label3": (32, 56, 417, 33)},
    },
    "brunthe": {
        "Form1": {"Label9": (152, 8, 297, 25), "Label1": (416, 64, 89, 25), "Label2": (248, 64, 113, 17)},
    },
}

# The faces the runtime maps the layouts' fonts to; a missing one means a missing package.
FONTS = ["Noto Sans Arabic UI", "Noto Naskh Arabic UI", "Noto Kufi Arabic", "Amiri", "Liberation Sans",
         "DejaVu Sans"]
