"""How a browser or engine test says that it cannot run here (Chromium, its driver,
Selenium, npm or the registry, Godot missing): exit status 77, which ctest counts as
skipped. Under CI=true the same is a failure, so that a CI run cannot go green without
these tests; outside CI it stays a skip with its reason."""

import os
import sys

SKIP = 77


def under_ci():
    """Whether this runs as CI (CI=true, as CI services and .ci/run set it)."""
    return os.environ.get("CI", "").strip().lower() in ("true", "1", "yes")


def skip(reason):
    """Ends the test: skipped for reason, or failed for it under CI."""
    if under_ci():
        print("FAIL: %s (CI=true: a test that cannot run fails the run)" % reason)
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)
