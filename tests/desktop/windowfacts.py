"""What the checks of the real windows expect of them, written here once, not read from the
tables that build the windows; and how they find a program on the accessibility bus."""

# The windows' captions, exactly, and their programs' message boxes' titles.
TITLES = {
    ("varnok", "Form1"): "Varnok ( تصميم وبرمجة Dastrelo )",
    ("skelvi", "Form1"): "برنامج لحل Skelvi",
    ("skelvi", "Form2"): "طريقة أستخدام البرنامج",
    ("brunthe", "Form1"): "تطبيقات على المربع",
}
MESSAGE_TITLES = {"varnok": "Varnok", "skelvi": "Skelvi", "brunthe": "Brunthe"}


def accessible_app(atspi, pid):
    """The application of that process on the accessibility bus, or None."""
    desktop = atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None
