#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every program's manual page tells what its --help tells.

  check_manpages.py BIN_DIR MAN1_DIR

For each page NAME.1 or NAME.1.gz in MAN1_DIR, runs BIN_DIR/NAME --help and fails (exit 1, one line
a fault) when
  - a long option (--name) is in one of the two and not in the other, or
  - the help lists commands ("Commands:", two spaces in, the command's words first) and the page's
    COMMANDS section (each .TP item's bold words) does not list the same ones.
"""
import gzip
import pathlib
import re
import subprocess
import sys

COMMAND_WORD = re.compile(r"^[a-z][a-z0-9-]*$")
HELP_OPTION = re.compile(r"(?<![\w-])--([a-z][a-z0-9-]*)")
PAGE_OPTION = re.compile(r"\\-\\-([a-z][a-z0-9\\-]*)")


def command_name(words):
    name = []
    for word in words:
        if not COMMAND_WORD.match(word):
            break
        name.append(word)
    return " ".join(name)


def help_commands(text):
    commands, inside = [], False
    for line in text.splitlines():
        if line == "Commands:":
            inside = True
        elif inside and line.startswith("  ") and not line.startswith("   "):
            commands.append(command_name(line.split()))
        elif inside and not line.startswith(" "):
            inside = False
    return commands


def bold_words(request):
    """The words of a .B/.BI/.BR line that are set in bold, up to the first one that is not."""
    request = request.replace("\\-", "-")
    if request.startswith(".B "):
        return request[3:].split()
    quoted = re.match(r'\.B[IR]\s+"([^"]*)"', request) or re.match(r"\.B[IR]\s+(\S+)", request)
    return quoted.group(1).split() if quoted else []


def page_commands(source):
    commands, section = [], None
    lines = source.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:].strip().strip('"')
        elif section == "COMMANDS" and line == ".TP" and i + 1 < len(lines):
            commands.append(command_name(bold_words(lines[i + 1])))
    return commands


def main(bin_dir, man_dir):
    faults = []
    pages = sorted(pathlib.Path(man_dir).glob("*.1")) + sorted(pathlib.Path(man_dir).glob("*.1.gz"))
    if not pages:
        faults.append(f"no manual pages in {man_dir}")
    for page in pages:
        name = page.name.split(".1")[0]
        opener = gzip.open if page.suffix == ".gz" else open
        with opener(page, "rt", encoding="utf-8") as f:
            source = f.read()
        program = pathlib.Path(bin_dir) / name
        run = subprocess.run([str(program), "--help"], capture_output=True, text=True, timeout=30)
        if run.returncode != 0:
            faults.append(f"{name} --help: status {run.returncode}")
            continue
        in_help = set(HELP_OPTION.findall(run.stdout))
        in_page = {option.replace("\\-", "-") for option in PAGE_OPTION.findall(source)}
        for option in sorted(in_help - in_page):
            faults.append(f"{name}: --{option} is in --help, not in the manual page")
        for option in sorted(in_page - in_help):
            faults.append(f"{name}: --{option} is in the manual page, not in --help")
        listed, documented = help_commands(run.stdout), page_commands(source)
        if listed or documented:
            for command in [c for c in listed if c not in documented]:
                faults.append(f"{name}: command '{command}' is in --help, not in the manual page")
            for command in [c for c in documented if c not in listed]:
                faults.append(f"{name}: command '{command}' is in the manual page, not in --help")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(pages)} manual pages agree with --help")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
