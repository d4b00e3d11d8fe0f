"""LibreOffice as a user runs it, for the extension's tests: the extension
installed with unopkg into a profile of its own, headless Calc driven through
the UNO bridge (python3-uno).

unopkg refuses a user profile to root, and CI runs as root, so a run as root
goes on as the plain user nobody: it needs no account of its own, and what it
makes lives in one temporary directory that the run gives it and removes.
That directory holds copies of everything LibreOffice reads, and the run
starts in it, since the checkout may lie where nobody cannot read (a
mktemp -d directory is 0700).
"""

import os
import pathlib
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOFFICE = "soffice"
UNOPKG = "unopkg"
PLAIN_USER = "nobody"
# A hung LibreOffice fails the test instead of holding CI.
START_SECONDS = 120
RUN_SECONDS = 600


def run_as_plain_user(script, arguments, inputs):
    """Runs `python3 SCRIPT --inside WORK ARGUMENTS` in a new temporary
    directory WORK that holds a copy of each file of INPUTS ({name: path}),
    as nobody when root, with a time limit; then ends every process of the run
    (its process group) and removes WORK. Returns the run's status."""
    if os.geteuid() == 0:
        try:
            user = pwd.getpwnam(PLAIN_USER)
        except KeyError:
            print(f"FAIL: no user {PLAIN_USER} here, to run LibreOffice as a plain user "
                  f"(unopkg refuses a user profile to root); run the tests as a user who is not root")
            return 1
    work = tempfile.mkdtemp(prefix="kqa-calc-")
    try:
        for name, path in inputs.items():
            shutil.copyfile(path, os.path.join(work, name))
        shutil.copyfile(script, os.path.join(work, os.path.basename(script)))
        shutil.copyfile(__file__, os.path.join(work, os.path.basename(__file__)))
        command = [sys.executable, os.path.join(work, os.path.basename(script)), "--inside", work]
        command += arguments
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "TMPDIR": work}
        if os.geteuid() == 0:
            for directory, _, files in os.walk(work):
                os.chown(directory, user.pw_uid, user.pw_gid)
                for f in files:
                    os.chown(os.path.join(directory, f), user.pw_uid, user.pw_gid)
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                       "--clear-groups", "--"] + command
            env.update(USER=PLAIN_USER, LOGNAME=PLAIN_USER)
        # From WORK: LibreOffice fails at once in a directory it cannot read.
        process = subprocess.Popen(command, env=env, cwd=work, start_new_session=True)
        try:
            return process.wait(timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"FAIL: the run in LibreOffice took more than {RUN_SECONDS} s; ended")
            return 1
        finally:
            # LibreOffice's processes stay in the run's group.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def profile_url(work, name):
    return pathlib.Path(work, name).as_uri()


def unopkg(work, profile, *arguments):
    """unopkg in the profile; returns what it said. Raises on failure."""
    done = subprocess.run([UNOPKG, *arguments, "-env:UserInstallation=" + profile_url(work, profile)],
                          capture_output=True, text=True, timeout=START_SECONDS)
    said = (done.stdout + done.stderr).strip()
    if done.returncode != 0:
        raise RuntimeError(f"unopkg {' '.join(arguments)} failed ({done.returncode}): {said}")
    return said


def set_up_profile(work, profile):
    """The guide's first step: LibreOffice started once, to set up a profile
    that it has never started in. (Its first start takes an extension cache
    without its build's mark for a stale one and drops the registrations in
    it, an extension added before among them.)"""
    done = subprocess.run([SOFFICE, "--headless", "--terminate_after_init",
                           "-env:UserInstallation=" + profile_url(work, profile)],
                          capture_output=True, text=True, timeout=START_SECONDS)
    if done.returncode != 0:
        raise RuntimeError(f"soffice --terminate_after_init failed ({done.returncode}): "
                           f"{(done.stdout + done.stderr).strip()}")


class Office:
    """Headless LibreOffice in a profile, connected through a pipe."""

    def __init__(self, work, profile):
        import uno  # python3-uno
        self.uno = uno
        self.pipe = f"kqa_calc_{os.getpid()}_{profile}"
        self.log = open(os.path.join(work, profile + ".log"), "w")
        self.process = subprocess.Popen(
            [SOFFICE, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
             "--nolockcheck", "-env:UserInstallation=" + profile_url(work, profile),
             f"--accept=pipe,name={self.pipe};urp;StarOffice.ComponentContext"],
            stdout=self.log, stderr=subprocess.STDOUT)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        from com.sun.star.connection import NoConnectException
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                self.context = resolver.resolve(
                    f"uno:pipe,name={self.pipe};urp;StarOffice.ComponentContext")
                break
            except NoConnectException:
                if self.process.poll() is not None:
                    raise RuntimeError(f"soffice ended with status {self.process.returncode} before it took a connection")
                if time.monotonic() > deadline:
                    self.close()
                    raise RuntimeError(f"soffice took no connection within {START_SECONDS} s")
                time.sleep(0.25)
        self.manager = self.context.ServiceManager
        self.desktop = self.create("com.sun.star.frame.Desktop")

    def create(self, service):
        return self.manager.createInstanceWithContext(service, self.context)

    def properties(self, **values):
        from com.sun.star.beans import PropertyValue
        return tuple(PropertyValue(Name=k, Value=v) for k, v in values.items())

    def new_sheet(self):
        return self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                 self.properties(Hidden=True))

    def open(self, path):
        return self.desktop.loadComponentFromURL(pathlib.Path(path).as_uri(), "_blank", 0,
                                                 self.properties(Hidden=True, ReadOnly=True))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:  # a LibreOffice that already went away
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
