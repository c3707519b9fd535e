"""Finds functions declared in one folder's header and defined in another folder.

An include shows the layer check who uses whom; a call through a declaration that a lower
folder makes for a higher one's definition (a registration, an installer) is an edge the
includes never show. The rule: a function is declared by the folder that defines it, or by
the folder its implementation folder implements (platform/ for platform/linux/).

The reading is textual and relies on the tree's layout (clang-format, WebKit style): what a
named namespace holds starts at column 0, what a class or an anonymous namespace holds is
indented, and a statement's further lines are indented."""
import re

SKIPPED_STARTS = ("#", "}", "namespace", "using", "struct", "class", "enum", "union", "template", "typedef",
                  "static_assert", "extern \"C\"", "//", "/*", "*", "friend", "public:", "protected:", "private:")
NAME = re.compile(r"(?:([A-Za-z_][A-Za-z0-9_]*)::)?(~?[A-Za-z_][A-Za-z0-9_]*)\s*$")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def namespace_statements(text):
    """(line number, statement text, ends with '{') for every statement starting at column 0."""
    lines = strip_comments(text).splitlines()
    number = 0
    while number < len(lines):
        line = lines[number]
        start = number + 1
        number += 1
        if not line or line[0].isspace() or line.startswith(SKIPPED_STARTS):
            continue
        statement = line
        while not re.search(r"[;{]\s*$", statement) and number < len(lines) and lines[number][:1].isspace():
            statement += " " + lines[number].strip()
            number += 1
        # A function's brace opens its own line.
        if number < len(lines) and lines[number].strip() == "{":
            statement += " {"
        yield start, statement, statement.rstrip().endswith("{")


def function_name(statement):
    """The free function a statement declares or defines, or None."""
    head = statement.split("(", 1)[0]
    if "(" not in statement or "=" in head or "operator" in head:
        return None
    match = NAME.search(head)
    # Types are CamelCase: `Type::name` is a member, `area::name` a free function of a
    # namespace. A name with nothing before it is a macro's use.
    if not match or (match.group(1) or "a")[0].isupper() or match.group(2).isupper():
        return None
    if not head[: match.start()].strip():
        return None
    return match.group(2)


def collect(files, folder_of):
    """name → [(folder, path, line)] of declarations (headers) and definitions (sources)."""
    declared, defined = {}, {}
    for path, relative, text in files:
        is_header = relative.endswith((".hpp", ".h"))
        for line, statement, has_body in namespace_statements(text):
            name = function_name(statement)
            if not name:
                continue
            if is_header and not has_body:
                declared.setdefault(name, []).append((folder_of(relative), relative, line))
            elif not is_header and has_body:
                defined.setdefault(name, []).append((folder_of(relative), relative, line))
    return declared, defined


def upward_declarations(files, folder_of):
    """Problems, one line each: a declaration whose definition lives in another folder.

    `files` yields (path, path relative to src/, text); `folder_of` maps a relative path to the
    folder whose rules apply to it."""
    declared, defined = collect(files, folder_of)
    problems = []
    for name, declarations in sorted(declared.items()):
        declaring_folders = {folder for folder, _, _ in declarations}
        for folder, relative, line in declarations:
            for owner, source, source_line in defined.get(name, []):
                if owner == folder or owner.startswith(folder + "/") or owner in declaring_folders:
                    continue
                problems.append(f"src/{relative}:{line}: {name} is declared in {folder} but defined in {owner} "
                                f"(src/{source}:{source_line}): declare it in a header of {owner}")
    return problems
