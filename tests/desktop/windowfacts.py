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


def focused_in(atspi, node):
    """The first control, in reading order, that holds the focused state under the node; a list's
    entries are not looked into."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_state_set().contains(atspi.StateType.FOCUSED):
            return child
        if child.get_role() not in (atspi.Role.LIST, atspi.Role.LIST_BOX, atspi.Role.TABLE):
            found = focused_in(atspi, child)
            if found is not None:
                return found
    return None


def focus_held(atspi, title):
    """The control that holds the focus in the active window of that title, as its program holds
    it, or None: a window the window manager made active is not active in the program until the
    program has handled that."""
    desktop = atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        app.clear_cache()
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == title and \
                    window.get_state_set().contains(atspi.StateType.ACTIVE):
                return focused_in(atspi, window)
    return None
