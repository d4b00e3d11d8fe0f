"""The wheel kqa_tessarolind: the ufunc's module compiled from the project's
own model/ and guards/, with the bindings' flags after any the user sets."""

import os
import re
import subprocess
import sys

import numpy
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))


def project_version():
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(KQATessarolind VERSION ([0-9.]+)", f.read())
    if not found:
        sys.exit("setup.py: no project version in %s" % os.path.join(root, "CMakeLists.txt"))
    return found.group(1)


def model_flags():
    with open(os.path.join(root, "bindings", "shared", "model_flags"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def numpy_requirement():
    # A module built against numpy X.Y imports in X.Y and later X releases only.
    major, minor = (int(n) for n in numpy.__version__.split(".")[:2])
    return "numpy>=%d.%d,<%d" % (major, minor, major + 1)


class CheckedBuildExt(build_ext):
    """Builds, then imports what it built: a module whose bits miss the pins
    (a compiler that ignores the flags) stops the build with the reason."""

    def run(self):
        super().run()
        check = "import sys; sys.path.insert(0, sys.argv[1]); import kqa_tessarolind"
        # -B: no bytecode of the check goes into the wheel.
        if subprocess.call([sys.executable, "-B", "-c", check, os.path.abspath(self.build_lib)]) != 0:
            sys.exit("setup.py: the module built misses the native build's bits (said above): not packaged")


flags = model_flags() + ["-ffile-prefix-map=%s=." % root]
setup(
    name="kqa_tessarolind",
    version=project_version(),
    description="LinExpT50, the LinExp model's half-time, as a numpy ufunc",
    long_description="The half-time T50 of the LinExp model F(t) = (1 + kappa*t/tempt)*exp(-t/tempt) "
                     "as a numpy ufunc, linexp_t50(kappa, tempt): the Excel add-in's model and its bits.",
    license="Proprietary",
    packages=["kqa_tessarolind"],
    python_requires=">=3.9",
    install_requires=[numpy_requirement()],
    ext_modules=[Extension(
        "kqa_tessarolind._linexp",
        # It includes the model's sources, which so take its flags.
        sources=["kqa_tessarolind/_linexp.cpp"],
        include_dirs=[root, numpy.get_include()],
        libraries=["m"],
        extra_compile_args=flags,
        # Last on the link line too: -ffast-math or -Ofast there links a start
        # file that sets flush-to-zero for the whole process.
        extra_link_args=["-O2", "-fno-fast-math", "-fno-unsafe-math-optimizations"],
    )],
    cmdclass={"build_ext": CheckedBuildExt},
    zip_safe=False,
)
