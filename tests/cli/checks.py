"""Named checks of the command-line tests: each prints ok or FAIL with details; finish() prints the tally and
exits with status 1 when any failed."""
import sys

_results = []


def check(name, cond, detail=""):
    print(("ok   " if cond else "FAIL ") + name + ("" if cond else " " + detail))
    _results.append(bool(cond))


def finish():
    failed = _results.count(False)
    print(f"{len(_results)} checks done, {failed} failed")
    sys.exit(1 if failed else 0)
