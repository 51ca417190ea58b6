#!/usr/bin/env python3
"""The looks drawn through OpenGL under Xvfb (Mesa's software OpenGL)
against their software forms, at several sizes: looks_gl does the drawing
and the comparing; this gives it a display of its own."""
import os
import subprocess
import sys

from xvfb import start_xvfb

program, picture = sys.argv[1], sys.argv[2]
xvfb, display = start_xvfb()
try:
    result = subprocess.run([program, picture], env=dict(os.environ, DISPLAY=display), timeout=120)
finally:
    xvfb.terminate()
    xvfb.wait()
sys.exit(result.returncode)
