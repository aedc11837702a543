#!/usr/bin/env python3
"""The benchmark's body, started by bench/run.sh with the built tools.

Seven parts, each printed as a plain table:
  1. the Linux launcher's own work before the VM, for growing inputs;
  2. time to main through the launcher against a direct JNI program;
  3. launcher.exe under Wine with the stub VM against a trivial Windows
     program that only creates and destroys the stub VM, for the 32-bit and
     the 64-bit build, each in a prefix of its architecture.
  4. the launch log's cost;
  5. the class-data cache: javac, Groovy and Maven through the launcher
     with --class-data-cache against java, on JDK 17 and Temurin 25;
  6. the class-data cache's key for class paths of many jars, given four
     ways, against a VM that refuses creation;
  7. what a content check of the cache's archive would cost: the runtime's
     -XX:+VerifySharedSpaces, and a crc32 of the file.
All timing is done by the bench's C timer (measure); this script lays out
the inputs, checks the outcome of every run and computes the figures.
"""
import argparse
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import time
import zipfile

JDK = "/usr/lib/jvm/java-17-openjdk-amd64"
CLEAN_ENV = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}


def fail(message):
    print("bench: " + message, file=sys.stderr)
    sys.exit(1)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def median(values):
    return statistics.median(values)


def iqr(values):
    if len(values) < 4:
        return 0.0
    q = statistics.quantiles(values, n=4)
    return q[2] - q[0]


def run_measure(tools, commands, runs, warmups, env, capture=False):
    """Runs the commands round-robin; returns one list of samples per command,
    each sample (wall us, first output us, peak RSS kB, status)."""
    argv = [os.path.join(tools, "measure"), "-n", str(runs), "-w", str(warmups)]
    if capture:
        argv.append("-o")
    argv.append("--")
    for i, command in enumerate(commands):
        if i:
            argv.append("---")
        argv.extend(command)
    done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, check=False)
    if done.returncode != 0:
        fail("measure failed: " + done.stderr)
    samples = [[] for _ in commands]
    for line in done.stdout.splitlines():
        index, wall, first, rss, status = (int(x) for x in line.split())
        samples[index].append((wall, first, rss, status))
    return samples


def check_statuses(label, samples, expected):
    bad = [s[3] for s in samples if s[3] != expected]
    if bad:
        fail("%s: %d of %d runs ended with status %s, expected %d"
             % (label, len(bad), len(samples), sorted(set(bad)), expected))


def table(headers, rows, numbers=True):
    """A plain table: the first column left-aligned, the others right-aligned
    (left-aligned too when numbers is false); no header line when all the
    headers are empty."""
    widths = [max(len(str(h)), *(len(str(r[i])) for r in rows)) for i, h in enumerate(headers)]
    line = lambda cells: "  ".join(str(c).rjust(w) if i and numbers else str(c).ljust(w)
                                   for i, (c, w) in enumerate(zip(cells, widths))).rstrip()
    if any(headers):
        print(line(headers))
        print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))


def median_halfwidth(values):
    """About the 95% half-width of a median: 1.96 * 1.2533 * sigma / sqrt(n),
    sigma estimated robustly as IQR / 1.349."""
    return 1.96 * 1.2533 * (iqr(values) / 1.349) / len(values) ** 0.5


def bootstrap_ratio(a, b, rounds=2000, seed=7):
    """A 95% interval of median(a) / median(b), resampling both."""
    rng = random.Random(seed)
    ratios = []
    for _ in range(rounds):
        ra = [a[rng.randrange(len(a))] for _ in a]
        rb = [b[rng.randrange(len(b))] for _ in b]
        ratios.append(median(ra) / median(rb))
    ratios.sort()
    return ratios[int(0.025 * rounds)], ratios[int(0.975 * rounds) - 1]


# ---- Part 1: the launcher's own work before the VM --------------------------

def make_runtime(home, jvm_cfg_rows, refusing_vm):
    """A runtime home: lib/libjava.so (empty: the launcher only probes it),
    lib/jvm.cfg with the rows, and lib/server/libjvm.so when refusing_vm is
    given (else the server VM's library is missing: status 4)."""
    write(os.path.join(home, "lib", "libjava.so"), "")
    write(os.path.join(home, "lib", "jvm.cfg"), "".join(r + "\n" for r in jvm_cfg_rows))
    if refusing_vm:
        os.makedirs(os.path.join(home, "lib", "server"), exist_ok=True)
        shutil.copy(refusing_vm, os.path.join(home, "lib", "server", "libjvm.so"))


def jvm_cfg(rows):
    return ["-server KNOWN"] + ["-vm%d KNOWN" % i for i in range(1, rows)]


class Case:
    """One input of part 1: a directory <root>/<name> with bin/toolA (its
    runtime lacks the VM library: ends with status 4 right after choosing
    the VM) and bin/toolB (its VM library refuses to create a VM: ends with
    status 1 at the creation call), each with its jpif file."""

    def __init__(self, root, name, launcher, refusing_vm, cfg_rows=5, jpif_rows=(), jars=0,
                 args=("Hello",)):
        self.dir = os.path.join(root, name)
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir)
        self.args = list(args)
        make_runtime(os.path.join(self.dir, "rtA"), jvm_cfg(cfg_rows), None)
        make_runtime(os.path.join(self.dir, "rtB"), jvm_cfg(cfg_rows), refusing_vm)
        self.tool = {}
        for setup in "AB":
            tool = os.path.join(bin_dir, "tool" + setup)
            shutil.copy(launcher, tool)
            os.chmod(tool, 0o755)
            rows = [os.path.join(self.dir, "rt" + setup)] + list(jpif_rows)
            write(tool + ".jpif", "".join(r + "\n" for r in rows))
            self.tool[setup] = tool
        for i in range(jars):
            open(os.path.join(bin_dir, "lib%05d.jar" % i), "w").close()

    def command(self, setup):
        return [self.tool[setup]] + self.args

    def check(self, setup, expected_options=None):
        """One traced run: the expected message and status; the number of VM
        options when given. Returns the trace (stdout)."""
        env = dict(CLEAN_ENV, _JAVA_LAUNCHER_DEBUG="")
        done = subprocess.run(self.command(setup), env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=False)
        err = done.stderr.decode("utf-8", "replace")
        out = done.stdout.decode("utf-8", "replace")
        if setup == "A":
            want, status = "Error: no `server' JVM at `%s/rtA/lib/server/libjvm.so'." % self.dir, 4
        else:
            want, status = "Could not create the Java virtual machine.", 1
        if done.returncode != status or want not in err:
            fail("%s (%s): status %d, stderr %r" % (self.dir, setup, done.returncode, err[-300:]))
        if expected_options is not None and "nOptions is %d\n" % expected_options not in out:
            fail("%s: expected %d VM options in the trace" % (self.dir, expected_options))
        return out


def trace_micros(case, line_text, runs):
    """The median of a trace timing line of setup B over runs launches."""
    env = dict(CLEAN_ENV, _JAVA_LAUNCHER_DEBUG="")
    values = []
    suffix = " micro seconds to " + line_text
    for _ in range(runs):
        out = subprocess.run(case.command("B"), env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=False).stdout.decode()
        found = [l for l in out.splitlines() if l.endswith(suffix)]
        if len(found) != 1:
            fail("%s: no timing line %r" % (case.dir, line_text))
        values.append(int(found[0].split()[0]))
    return median(values)


def part1(tools, launcher, root, budget_seconds):
    refusing = os.path.join(tools, "libjvm.so")
    print("== 1. The launcher's own work before the VM (build/posix/launcher) ==")
    print("A: runtime without the VM library (ends with status 4 right after the VM is chosen)")
    print("B: VM library of the bench's own that refuses creation (status 1 at the creation call;")
    print("   includes option parsing, the VM option list and the command property)")
    print("wall = whole process, fork to exit, median; us/item = (median(n) - median(previous n))")
    print("       / (n - previous n): constant when the cost is linear, growing with n when quadratic")
    print("+- = about the 95% half-width of the median (from the IQR and the number of runs)")
    print("trace = the launcher's own timing line (_JAVA_LAUNCHER_DEBUG), median of 21 runs")
    print()

    stages = []
    n = [0]

    def name(tag):
        n[0] += 1
        return "%02d-%s" % (n[0], tag)

    stages.append(("jpif rows", "parse java.cfg", [
        (k, Case(root, name("jpif%d" % k), launcher, refusing,
                 jpif_rows=["-Dbench.row%d=x" % i for i in range(1, k)]), k + 1)
        for k in (1, 10, 100)]))
    stages.append(("jar files in the directory", None, [
        (k, Case(root, name("jars%d" % k), launcher, refusing, jpif_rows=["-cp", "$JARS_PATH$"],
                 jars=k), 3)
        for k in (10, 1000, 20000)]))
    stages.append(("jvm.cfg rows", "parse jvm.cfg", [
        (k, Case(root, name("cfg%d" % k), launcher, refusing, cfg_rows=k), 2)
        for k in (5, 1000, 10000)]))
    stages.append(("VM options (-Dbench.N=x before the class)", None, [
        (k, Case(root, name("opts%d" % k), launcher, refusing,
                 args=["-Dbench.opt%d=x" % i for i in range(k)] + ["Hello"]), k + 2)
        for k in (10, 1000, 10000)]))
    stages.append(("application arguments (after the class)", None, [
        (k, Case(root, name("appargs%d" % k), launcher, refusing,
                 args=["Hello"] + ["arg%d" % i for i in range(k)]), 2)
        for k in (10, 1000, 10000)]))
    # Every option is looked up in the VM table while the VM is chosen, so
    # this case shows the cost of options times jvm.cfg rows.
    stages.append(("10,000 VM options, jvm.cfg rows", "parse jvm.cfg", [
        (k, Case(root, name("optscfg%d" % k), launcher, refusing, cfg_rows=k,
                 args=["-Dbench.opt%d=x" % i for i in range(10000)] + ["Hello"]), 10002)
        for k in (5, 1000, 10000)]))

    rows = []
    per_stage_budget = budget_seconds / len(stages)
    for title, trace_line, cases in stages:
        for _, case, options in cases:
            case.check("A")
            case.check("B", options)
        commands = [c.command(s) for _, c, _ in cases for s in "AB"]
        probe = run_measure(tools, commands, 1, 1, CLEAN_ENV)
        round_seconds = sum(s[0][0] for s in probe) / 1e6
        runs = int(max(15, min(301, per_stage_budget / max(round_seconds, 1e-6))))
        samples = run_measure(tools, commands, runs, 3, CLEAN_ENV)
        meds = {}
        for i, (k, case, _) in enumerate(cases):
            for j, setup in enumerate("AB"):
                s = samples[2 * i + j]
                check_statuses("%s %d (%s)" % (title, k, setup), s, 4 if setup == "A" else 1)
                walls = [x[0] for x in s]
                meds[(k, setup)] = (median(walls), median_halfwidth(walls), len(walls))
        traces = {}
        if trace_line:
            for k, case, _ in cases:
                traces[k] = trace_micros(case, trace_line, 21)
        previous = None
        for k, case, _ in cases:
            cells = [title, "{:,}".format(k)]
            for setup in "AB":
                m, q, count = meds[(k, setup)]
                cells.append("%.3f" % (m / 1000))
                cells.append("%.3f" % (q / 1000))
                if previous is None:
                    cells.append("-")
                else:
                    cells.append("%.3f" % ((m - meds[(previous, setup)][0]) / (k - previous)))
            if trace_line:
                cells.append("%d" % traces[k])
                cells.append("-" if previous is None else
                             "%.3f" % ((traces[k] - traces[previous]) / (k - previous)))
            else:
                cells += ["", ""]
            cells.append(str(meds[(k, "B")][2]))
            rows.append(cells)
            previous = k
            title = ""
    table(["input", "n", "A wall ms", "A +-", "A us/item", "B wall ms", "B +-",
           "B us/item", "trace us", "trace us/item", "runs"], rows)
    print()


# ---- Part 2: time to main, launcher against direct JNI ------------------------

def part2(tools, launcher, root, runs):
    print("== 2. Time to main: launcher (jpif, real JDK) vs direct JNI program, %d alternated runs each =="
          % runs)
    classes = os.path.join(tools, "classes")
    bin_dir = os.path.join(root, "p2", "bin")
    os.makedirs(bin_dir)
    tool = os.path.join(bin_dir, "hello")
    shutil.copy(launcher, tool)
    os.chmod(tool, 0o755)
    write(tool + ".jpif", "%s\n-cp\n%s\nHello\n" % (JDK, classes))

    # The VM options as the launcher passes them, read from its trace, so
    # that the direct program creates the VM with exactly the same ones.
    env = dict(CLEAN_ENV, _JAVA_LAUNCHER_DEBUG="")
    traced = subprocess.run([tool], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            check=False)
    out = traced.stdout.decode()
    options = []
    for line in out.splitlines():
        if line.startswith("    option[") and line.endswith("'"):
            options.append(line.split(" = '", 1)[1][:-1])
    vm_path = [l for l in out.splitlines() if l.startswith("JVM path is ")][0][len("JVM path is "):]
    if traced.returncode != 0 or "hello from main" not in out:
        fail("launcher run of Hello failed: %r" % traced.stderr)
    direct = [os.path.join(tools, "direct_jni"), vm_path, "Hello"] + options
    done = subprocess.run(direct, env=CLEAN_ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)
    if done.returncode != 0 or done.stdout != b"hello from main\n":
        fail("direct_jni run failed: %r" % done.stderr)
    plain = subprocess.run([tool], env=CLEAN_ENV, stdout=subprocess.PIPE, check=False,
                           stderr=subprocess.DEVNULL)
    if plain.returncode != 0 or plain.stdout != b"hello from main\n":
        fail("launcher run without trace failed")
    print("VM library: %s" % vm_path)
    print("options of both: %s" % " ".join(options))
    print()

    samples = run_measure(tools, [[tool], direct], runs, 3, CLEAN_ENV, capture=True)
    for label, s in zip(("launcher", "direct JNI"), samples):
        check_statuses(label, s, 0)
    lw, dw = [[x[0] / 1000 for x in s] for s in samples]
    lf, df = [[x[1] / 1000 for x in s] for s in samples]
    lr, dr = [[x[2] for x in s] for s in samples]
    rows = []
    for label, a, b in (("time to main (first output), ms", lf, df),
                        ("wall time to exit, ms", lw, dw)):
        lo, hi = bootstrap_ratio(a, b)
        rows.append([label, "%.2f" % median(a), "%.2f" % iqr(a), "%.2f" % median(b),
                     "%.2f" % iqr(b), "%.2f" % (median(a) - median(b)),
                     "%.3f" % (median(a) / median(b)), "%.3f..%.3f" % (lo, hi)])
    lo, hi = bootstrap_ratio(lr, dr)
    rows.append(["peak RSS (ru_maxrss), kB", "%d" % median(lr), "%d" % iqr(lr), "%d" % median(dr),
                 "%d" % iqr(dr), "%d" % (median(lr) - median(dr)),
                 "%.3f" % (median(lr) / median(dr)), "%.3f..%.3f" % (lo, hi)])
    table(["", "launcher", "IQR", "direct", "IQR", "difference", "ratio", "ratio 95% CI"], rows)
    print("(medians; the interval is a bootstrap of the ratio of the medians)")
    print()


# ---- Part 4: the launch log's cost --------------------------------------------

def part4(tools, launcher, root, runs):
    print("== 4. The launch log: the same launches without and with JPIF_LAUNCHER_LOG, %d alternated runs each =="
          % runs)
    classes = os.path.join(tools, "classes")
    base = os.path.join(root, "p4")
    os.makedirs(base)
    log = os.path.join(base, "launch.log")
    cases = []
    # A launch that runs main on the real JDK, and one that ends before any
    # VM (no libjvm.so in its runtime: status 4), where the launcher's own
    # work is all there is to measure.
    hello = os.path.join(base, "hello")
    shutil.copy(launcher, hello)
    os.chmod(hello, 0o755)
    write(hello + ".jpif", "%s\n-cp\n%s\nHello\n" % (JDK, classes))
    cases.append(("Hello on JDK 17, time to main", hello, 0, 1))
    home = os.path.join(base, "rt")
    make_runtime(home, ["-server KNOWN"], None)
    novm = os.path.join(base, "novm")
    shutil.copy(launcher, novm)
    os.chmod(novm, 0o755)
    write(novm + ".jpif", "%s\n-cp\nx\nMain\n" % home)
    cases.append(("no VM library (status 4), wall time", novm, 4, 0))
    rows = []
    for label, tool, status, column in cases:
        without = ["/usr/bin/env", "-u", "JPIF_LAUNCHER_LOG", tool]
        with_log = ["/usr/bin/env", "JPIF_LAUNCHER_LOG=" + log, tool]
        samples = run_measure(tools, [without, with_log], runs, 3, CLEAN_ENV, capture=column == 1)
        for name, s in zip(("without log", "with log"), samples):
            check_statuses("%s, %s" % (label, name), s, status)
        a, b = [[x[column] / 1000 for x in s] for s in samples]
        lo, hi = bootstrap_ratio(b, a)
        rows.append([label, "%.3f" % median(a), "%.3f" % iqr(a), "%.3f" % median(b), "%.3f" % iqr(b),
                     "%.3f" % (median(b) / median(a)), "%.3f..%.3f" % (lo, hi)])
    lines = open(log).read().count("\n")
    table(["ms", "without log", "IQR", "with log", "IQR", "ratio", "ratio 95% CI"], rows)
    print("(medians; the log received %d lines in all)" % lines)
    print()


# ---- Part 3: the Windows launchers under Wine --------------------------------

# The two Windows builds: each runs in a prefix of its architecture with the
# stub VM of its build, against floor programs of its architecture. `wine` is
# Wine's 32-bit loader, which hands a 64-bit program over to the 64-bit one
# through start.exe; the 64-bit programs are started by the 64-bit loader
# directly, so that the hop is in neither figure.
ARCHES = (
    {"name": "win32", "bits": "32-bit", "runtime_arch": "i386", "loader": "/usr/bin/wine",
     "suffix": ""},
    {"name": "win64", "bits": "64-bit", "runtime_arch": "amd64", "loader": "/usr/lib/wine/wine64",
     "suffix": "64"},
)


def wine_env(prefix, arch, extra=None):
    env = dict(CLEAN_ENV, WINEPREFIX=prefix, WINEARCH=arch, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
               HOME=os.environ.get("HOME", "/root"))
    if extra:
        env.update(extra)
    return env


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def part3(tools, win_launchers, stub_vms, root, runs):
    for arch in ARCHES:
        part3_arch(arch, tools, win_launchers[arch["name"]], stub_vms[arch["name"]],
                   os.path.join(root, "p3-" + arch["name"]), runs)


def part3_arch(arch, tools, win_launcher, stub_vm, root, runs):
    floor = "win_floor%s.exe" % arch["suffix"]
    gui_floor = "win_floor%s_gui.exe" % arch["suffix"]
    print("== 3. %s launcher.exe (%s) under Wine with the stub VM vs a floor program, "
          "%d alternated runs each ==" % (arch["bits"], arch["name"], runs))
    os.makedirs(root)
    prefix = os.path.join(root, "wineprefix")
    base = wine_env(prefix, arch["name"])
    started = time.time()
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=base, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        boot = subprocess.run(["wineboot", "-i"], env=base, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, check=False)
        if boot.returncode != 0:
            fail("wineboot failed: " + boot.stdout.decode(errors="replace")[-500:])
        print("prefix (WINEARCH=%s) set up in %.1f s (wineserver -p, wineboot -i)"
              % (arch["name"], time.time() - started))

        home = os.path.join(root, "rt")
        write(os.path.join(home, "bin", "java.dll"), "")
        write(os.path.join(home, "lib", arch["runtime_arch"], "jvm.cfg"), "-client KNOWN\r\n")
        os.makedirs(os.path.join(home, "bin", "client"))
        dll = os.path.join(home, "bin", "client", "jvm.dll")
        shutil.copy(stub_vm, dll)
        bin_dir = os.path.join(root, "app", "bin")
        os.makedirs(bin_dir)
        tool = os.path.join(bin_dir, "tool.exe")
        shutil.copy(win_launcher, tool)
        write(os.path.join(bin_dir, "tool.jpif"), windows_path(home) + "\r\napp.Main\r\n")
        options = ["-Djava.class.path=.", "-Dsun.java.command=app.Main"]
        loader = arch["loader"]
        launcher_cmd = [loader, tool]
        floor_cmd = [loader, os.path.join(tools, floor), windows_path(dll)] + options
        gui_floor_cmd = [loader, os.path.join(tools, gui_floor), windows_path(dll)] + options
        created = ["create version=0x00010002 ignoreUnrecognized=0 nOptions=2",
                   "option[0]=-Djava.class.path=.", "option[1]=-Dsun.java.command=app.Main"]

        # One logged run of each: the creation call happened with the
        # options, and the launcher called main.
        log = os.path.join(root, "stub.log")
        for label, command, wanted in (
                ("launcher", launcher_cmd, created + ["main app/Main args=", "DestroyJavaVM"]),
                ("floor", floor_cmd, created + ["DestroyJavaVM"]),
                ("floor with the launcher's imports", gui_floor_cmd, created + ["DestroyJavaVM"])):
            if os.path.exists(log):
                os.remove(log)
            env = wine_env(prefix, arch["name"],
                           {"STUBJVM_CLASSES": "app/Main", "STUBJVM_LOG": windows_path(log)})
            done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  check=False)
            lines = open(log).read().splitlines() if os.path.exists(log) else []
            missing = [w for w in wanted if w not in lines]
            if done.returncode != 0 or missing:
                fail("%s under Wine (%s): status %d, missing log lines %s, stderr %r"
                     % (label, arch["name"], done.returncode, missing, done.stderr[-300:]))

        env = wine_env(prefix, arch["name"], {"STUBJVM_CLASSES": "app/Main"})
        labels = ("launcher.exe", floor, gui_floor)
        samples = run_measure(tools, [launcher_cmd, floor_cmd, gui_floor_cmd], runs, 3, env)
        for label, s in zip(labels, samples):
            check_statuses(label, s, 0)
        walls = [[x[0] / 1000 for x in s] for s in samples]
        rsss = [[x[2] for x in s] for s in samples]
        rows = []
        for what, values, form in (("wall time of `%s <program>`, ms" % os.path.basename(loader),
                                    walls, "%.2f"),
                                   ("peak RSS (ru_maxrss), kB", rsss, "%d")):
            for j, floor_label in ((1, "floor"), (2, "floor + launcher's imports")):
                lo, hi = bootstrap_ratio(values[0], values[j])
                rows.append([what, floor_label, form % median(values[0]), form % iqr(values[0]),
                             form % median(values[j]), form % iqr(values[j]),
                             form % (median(values[0]) - median(values[j])),
                             "%.3f" % (median(values[0]) / median(values[j])),
                             "%.3f..%.3f" % (lo, hi)])
                what = ""
        table(["", "against", "launcher.exe", "IQR", "floor", "IQR", "difference", "ratio",
               "ratio 95% CI"], rows)
        print("(launcher.exe: windowed, jpif file, runtime by row 1, stub VM creates, main of app/Main")
        print(" returns. floor = %s: console program importing KERNEL32 and msvcrt only;" % floor)
        print(" LoadLibrary, JNI_CreateJavaVM with the same 2 options, DestroyJavaVM. floor + launcher's")
        print(" imports = %s: the same, windowed and importing USER32 and ADVAPI32 too)" % gui_floor)
        print()
    finally:
        subprocess.run(["wineserver", "-k"], env=base, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        try:
            server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


# ---- The machine ---------------------------------------------------------

# ---- Part 5: the class-data cache -------------------------------------------

TEMURIN = "/usr/lib/jvm/temurin-25-jdk-amd64"


def cache_apps(jdk, work):
    """The three applications of part 5 as java runs them: (name, the java
    arguments, the directory they run in)."""
    hello = os.path.join(work, "Hello.java")
    write(hello, "public class Hello { public static void main(String[] a) { System.out.println(\"hi\"); } }\n")
    script = os.path.join(work, "two.groovy")
    write(script, "def words = ['two', 'lines']\nprintln words.collect { it.toUpperCase() }.join(' ')\n")
    groovy = ["-classpath", "/usr/share/groovy/lib/groovy-2.4.21.jar", "-Dscript.name=/usr/bin/groovy",
              "-Dprogram.name=groovy", "-Dgroovy.starter.conf=/usr/share/groovy/conf/groovy-starter.conf",
              "-Dgroovy.home=/usr/share/groovy", "-Dtools.jar=%s/lib/tools.jar" % jdk,
              "org.codehaus.groovy.tools.GroovyStarter", "--main", "groovy.ui.GroovyMain", "--conf",
              "/usr/share/groovy/conf/groovy-starter.conf", "--classpath", ".", script]
    maven = ["-classpath", "/usr/share/maven/boot/plexus-classworlds-2.x.jar",
             "-Dclassworlds.conf=/usr/share/maven/bin/m2.conf", "-Dmaven.home=/usr/share/maven",
             "-Dlibrary.jansi.path=/usr/share/maven/lib/jansi-native",
             "-Dmaven.multiModuleProjectDirectory=" + work, "org.codehaus.plexus.classworlds.launcher.Launcher",
             "--version"]
    javac = ["-m", "jdk.compiler/com.sun.tools.javac.Main", "-d", os.path.join(work, "out"), hello]
    return [("javac, one file", javac), ("Groovy 2.4, two-line script", groovy), ("Maven 3.8.7 --version", maven)]


def wait_for_archive(cache, seconds=180):
    directory = os.path.join(cache, "java-launcher")
    deadline = time.time() + seconds
    while time.time() < deadline:
        names = os.listdir(directory) if os.path.isdir(directory) else []
        if any(n.endswith(".size") for n in names) and not any(n.endswith(".log") for n in names):
            return
        time.sleep(0.1)
    logs = [n for n in os.listdir(directory) if n.endswith(".log")] if os.path.isdir(directory) else []
    detail = "".join(open(os.path.join(directory, n)).read() for n in logs)
    fail("no archive in %s after %d s: %s" % (directory, seconds, detail))


def part5(tools, launcher, root, runs):
    print("== 5. The class-data cache: launcher with --class-data-cache vs java, %d alternated runs each =="
          % runs)
    jdks = [("JDK 17", JDK)]
    if os.path.isdir(TEMURIN):
        jdks.append(("Temurin 25", TEMURIN))
    else:
        print("(Temurin 25 is not installed: its rows are left out)")
    rows = []
    for jdk_name, jdk in jdks:
        work = os.path.join(root, "p5", "work-" + jdk_name.split()[-1])
        for index, (name, argv) in enumerate(cache_apps(jdk, work)):
            base = os.path.join(root, "p5", "%s-%d" % (jdk_name.split()[-1], index))
            os.makedirs(base)
            cached = os.path.join(base, "cached")
            plain = os.path.join(base, "plain")
            for tool, rows_of in ((cached, [jdk, "--class-data-cache"] + argv), (plain, [jdk] + argv)):
                shutil.copy(launcher, tool)
                os.chmod(tool, 0o755)
                write(tool + ".jpif", "".join(r + "\n" for r in rows_of))
            java = [os.path.join(jdk, "bin", "java")] + argv
            cache = os.path.join(base, "cache")
            os.makedirs(cache)
            env = dict(CLEAN_ENV, XDG_CACHE_HOME=cache, HOME=base)
            outcomes = []
            for command in (java, [plain], [cached]):
                done = subprocess.run(command, env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      check=False)
                outcomes.append((done.returncode, done.stdout))
            if len(set(outcomes)) != 1 or outcomes[0][0] != 0:
                fail("%s on %s: java, the launcher and the launcher with the cache differ: %r"
                     % (name, jdk_name, outcomes))
            wait_for_archive(cache)
            # From the second launch on: java, the launcher without the row
            # and with it (the archive in place).
            samples = run_measure(tools, [java, [plain], [cached]], runs, 2, env)
            for label, s in zip(("java", "plain", "cached"), samples):
                check_statuses("%s on %s, %s" % (name, jdk_name, label), s, 0)
            j, p, c = [[x[0] / 1000 for x in s] for s in samples]
            # The first launch: a cache emptied before each run, against the
            # launcher without the row, both through the same shell.
            # The cache root is made again empty, not only removed: a
            # launcher that makes only its own folder in it would otherwise
            # find no root and run plain.
            first_cache = os.path.join(base, "first")
            first = ["/bin/sh", "-c", "rm -rf %s; mkdir %s; XDG_CACHE_HOME=%s exec %s"
                     % (first_cache, first_cache, first_cache, cached)]
            other = ["/bin/sh", "-c", "rm -rf %s-none; mkdir %s-none; exec %s" % (first_cache, first_cache, plain)]
            log = os.path.join(base, "first.log")
            subprocess.run(first, env=dict(env, JPIF_LAUNCHER_LOG=log), cwd=work, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            if "class-data cache: training started" not in open(log).read():
                fail("%s on %s: the first launch does not train: %s" % (name, jdk_name, open(log).read()[-500:]))
            samples = run_measure(tools, [first, other], runs, 1, env)
            for label, s in zip(("first", "plain"), samples):
                check_statuses("%s on %s, %s launch" % (name, jdk_name, label), s, 0)
            f, o = [[x[0] / 1000 for x in s] for s in samples]
            plo, phi = bootstrap_ratio(p, j)
            clo, chi = bootstrap_ratio(c, j)
            flo, fhi = bootstrap_ratio(f, o)
            rows.append([name, jdk_name, "%.0f" % median(j), "%.0f" % median(p),
                         "%.3f (%.3f..%.3f)" % (median(p) / median(j), plo, phi), "%.0f" % median(c),
                         "%.3f (%.3f..%.3f)" % (median(c) / median(j), clo, chi),
                         "%.0f / %.0f" % (median(f), median(o)), "%.3f (%.3f..%.3f)" % (median(f) / median(o), flo, fhi)])
    table(["wall ms, medians", "runtime", "java", "launcher", "launcher/java (95% CI)", "cached",
           "cached/java (95% CI)", "first / plain", "first/plain (95% CI)"], rows)
    print("(cached: the jpif file has the row --class-data-cache and its archive is in place; first: the same")
    print(" with the cache emptied before each run, so that each run trains, against the launcher without")
    print(" the row, both started by the same shell; the interval is a bootstrap of the ratio of the medians)")
    print()


# ---- Part 6: the class-data cache's key -------------------------------------

KEY_SIZES = (10, 100, 1000, 10000)


def manifest_text(main_class, class_path):
    """A manifest with Main-Class and Class-Path, its lines cut at 72 bytes
    and continued after a space, as the jar tool writes them."""
    lines = []
    for name, value in (("Manifest-Version", "1.0"), ("Main-Class", main_class), ("Class-Path", class_path)):
        line = "%s: %s" % (name, value)
        lines.append(line[:72])
        line = line[72:]
        while line:
            lines.append(" " + line[:71])
            line = line[71:]
    return "\r\n".join(lines) + "\r\n\r\n"


def wait_for_archives(cache, count, seconds=60):
    """Waits until the cache directory holds count records and no builder's
    log (a builder that is done with every file of its own)."""
    directory = os.path.join(cache, "java-launcher")
    deadline = time.time() + seconds
    while time.time() < deadline:
        names = os.listdir(directory) if os.path.isdir(directory) else []
        logs = [n for n in names if n.endswith(".log")]
        if sum(n.endswith(".size") for n in names) >= count and not logs:
            return
        time.sleep(0.02)
    detail = "".join(open(os.path.join(directory, n)).read()[-500:] for n in logs)
    fail("%d archives expected in %s after %d s: %s" % (count, directory, seconds, detail))


def part6(tools, launcher, root, runs):
    """The key of the class-data cache (and the check of its archive) for
    class paths of many jars, given four ways, against the refusing VM: the
    same launch without and with --class-data-cache, its archive in place."""
    print("== 6. The class-data cache's key: the launch to the creation call without and with "
          "--class-data-cache, %d alternated runs each ==" % runs)
    base = os.path.join(root, "p6")
    home = os.path.join(base, "rt")
    make_runtime(home, ["-server KNOWN"], os.path.join(tools, "libjvm.so"))
    # The cache needs the runtime's version; the VM refuses every launch and
    # fakes the builder's dump (a stand-in archive).
    write(os.path.join(home, "release"), 'JAVA_VERSION="17.0.15"\nJAVA_RUNTIME_VERSION="17.0.15+6"\n')
    cache = os.path.join(base, "cache")
    os.makedirs(cache)
    env = dict(CLEAN_ENV, XDG_CACHE_HOME=cache, HOME=base)
    ways = ("wildcard (-cp lib/*)", "list (-cp a.jar:b.jar:...)", "$JARS_PATH$", "manifest (-jar app.jar)")
    tools_of = {}  # (way, n) -> (plain, cached)
    for n in KEY_SIZES:
        top = os.path.join(base, "n%d" % n)
        lib = os.path.join(top, "lib")
        os.makedirs(lib)
        names = ["lib%05d.jar" % i for i in range(n)]
        for name in names:
            open(os.path.join(lib, name), "w").close()
        app = os.path.join(top, "app.jar")
        with zipfile.ZipFile(app, "w") as jar:
            jar.writestr("META-INF/MANIFEST.MF",
                         manifest_text("bench.Manifest%d" % n, " ".join("lib/" + name for name in names)))
        rows_of = {
            ways[0]: ["-cp", os.path.join(lib, "*"), "bench.Wildcard%d" % n],
            ways[1]: ["-cp", ":".join(os.path.join(lib, name) for name in names), "bench.List%d" % n],
            ways[2]: ["-cp", "$JARS_PATH$", "bench.JarsPath%d" % n],
            ways[3]: ["-jar", app],
        }
        for w, way in enumerate(ways):
            # $JARS_PATH$ names the jars beside the executable.
            directory = lib if way == ways[2] else os.path.join(top, "way%d" % w)
            os.makedirs(directory, exist_ok=True)
            pair = []
            for name, extra in (("plain", []), ("cached", ["--class-data-cache"])):
                tool = os.path.join(directory, name)
                shutil.copy(launcher, tool)
                os.chmod(tool, 0o755)
                write(tool + ".jpif", "".join(r + "\n" for r in [home] + extra + rows_of[way]))
                pair.append(tool)
            tools_of[(way, n)] = tuple(pair)

    # Training: each cached launch once, its builder's stand-in archive
    # waited for; then one logged launch of each shows the archive used and
    # the class path the VM would get.
    trained = 0
    log = os.path.join(base, "launch.log")
    for (way, n), (plain, cached) in sorted(tools_of.items(), key=lambda item: (item[0][1], item[0][0])):
        for tool in (plain, cached):
            done = subprocess.run([tool], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
            if done.returncode != 1 or b"Could not create the Java virtual machine." not in done.stderr:
                fail("%s: status %d, stderr %r" % (tool, done.returncode, done.stderr[-300:]))
        trained += 1
        wait_for_archives(cache, trained)
        for tool, wanted in ((plain, None), (cached, "class-data cache: archive ")):
            if os.path.exists(log):
                os.remove(log)
            subprocess.run([tool], env=dict(env, JPIF_LAUNCHER_LOG=log), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            text = open(log).read()
            used = [l for l in text.splitlines() if "class-data cache: " in l]
            if wanted is None and used or wanted is not None and not any(
                    wanted in l and l.endswith(" used") for l in used):
                fail("%s: expected %s, the log says %r" % (tool, "no cache" if wanted is None else "the archive used",
                                                          used))
            if way != ways[3] and text.count(".jar:") + 1 < n:
                fail("%s: the class path holds fewer than %d jars" % (tool, n))

    rows = []
    for way in ways:
        commands = []
        for n in KEY_SIZES:
            commands += [[tools_of[(way, n)][0]], [tools_of[(way, n)][1]]]
        samples = run_measure(tools, commands, runs, 3, env)
        meds = {}
        for i, n in enumerate(KEY_SIZES):
            for j, setup in enumerate(("plain", "cached")):
                s = samples[2 * i + j]
                check_statuses("%s %d (%s)" % (way, n, setup), s, 1)
                walls = [x[0] for x in s]
                meds[(n, setup)] = (median(walls), median_halfwidth(walls))
        title = way
        previous = None
        for n in KEY_SIZES:
            p, pq = meds[(n, "plain")]
            c, cq = meds[(n, "cached")]
            key = c - p
            cells = [title, "{:,}".format(n), "%.3f" % (p / 1000), "%.3f" % (pq / 1000), "%.3f" % (c / 1000),
                     "%.3f" % (cq / 1000), "%.3f" % (key / 1000), "%.2f" % (key / n)]
            if previous is None:
                cells.append("-")
            else:
                cells.append("%.3f" % ((key - (meds[(previous, "cached")][0] - meds[(previous, "plain")][0]))
                                       / (n - previous)))
            rows.append(cells)
            previous = n
            title = ""
    table(["class path given as", "jars", "plain ms", "+-", "cache ms", "+-", "key ms", "key us/jar",
           "us/jar step"], rows)
    print("(plain: the launch without --class-data-cache; cache: with it, its archive in place; both end at the")
    print(" creation call, refused. key = cache - plain: the key, the archive's check and the use; key us/jar =")
    print(" key / jars; us/jar step = (key(n) - key(previous n)) / (n - previous n), the cost of one more jar)")
    print()


# ---- Part 7: a content check of the archive ---------------------------------

def flip_byte(path, offset):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)
        f.seek(offset)
        f.write(bytes([byte[0] ^ 0xff]))


def part7(tools, launcher, root, runs):
    """What a content check of the archive would cost the launch that uses
    it: the runtime's own -XX:+VerifySharedSpaces, and a crc32 of the whole
    file by the launcher (crc_archive as its stand-in), each against the
    second launch's time, for the archives of part 5's applications."""
    print("== 7. A content check of the class-data archive: -XX:+VerifySharedSpaces and a crc32 of the file, "
          "%d alternated runs each ==" % runs)
    jdks = [("JDK 17", JDK)]
    if os.path.isdir(TEMURIN):
        jdks.append(("Temurin 25", TEMURIN))
    else:
        print("(Temurin 25 is not installed: its rows are left out)")
    crc_runs = 21
    rows = []
    for jdk_name, jdk in jdks:
        work = os.path.join(root, "p7", "work-" + jdk_name.split()[-1])
        for index, (name, argv) in enumerate(cache_apps(jdk, work)):
            base = os.path.join(root, "p7", "%s-%d" % (jdk_name.split()[-1], index))
            os.makedirs(base)
            cached = os.path.join(base, "cached")
            shutil.copy(launcher, cached)
            os.chmod(cached, 0o755)
            write(cached + ".jpif", "".join(r + "\n" for r in [jdk, "--class-data-cache"] + argv))
            java = [os.path.join(jdk, "bin", "java")]
            cache = os.path.join(base, "cache")
            os.makedirs(cache)
            env = dict(CLEAN_ENV, XDG_CACHE_HOME=cache, HOME=base)

            def run(command):
                done = subprocess.run(command, env=env, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      check=False)
                return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

            plain = run(java + argv)
            if plain[0] != 0 or run([cached])[:2] != plain[:2]:
                fail("%s on %s: java and the launcher with the cache differ" % (name, jdk_name))
            wait_for_archive(cache)
            directory = os.path.join(cache, "java-launcher")
            archive = [os.path.join(directory, n) for n in os.listdir(directory) if n.endswith(".jsa")][0]
            size = os.path.getsize(archive)
            # The options the launcher gives a launch that uses the archive
            # (the VM's warnings about an archive it passes over would go to
            # stdout).
            def used_options(path):
                return ["-XX:SharedArchiveFile=" + path, "-Xshare:auto", "-Xlog:cds*=off"] + (
                    ["-Xlog:aot*=off"] if jdk_name != "JDK 17" else [])
            used = used_options(archive)
            verify = ["-XX:+VerifySharedSpaces"]
            # The archive, dumped without the option, is mapped with it
            # (-Xshare:on ends the launch when it is not); a copy with one
            # byte changed is refused by the check (-Xshare:on: the launch
            # ends, with the launcher's options: it goes on without the
            # archive).
            mapped = run(java + ["-XX:SharedArchiveFile=" + archive, "-Xshare:on"] + verify + argv)
            if mapped[:2] != plain[:2]:
                fail("%s on %s: the archive with -Xshare:on -XX:+VerifySharedSpaces: status %d, %r"
                     % (name, jdk_name, mapped[0], mapped[2][-300:]))
            damaged = os.path.join(base, "damaged.jsa")
            shutil.copy(archive, damaged)
            os.chmod(damaged, 0o600)
            flip_byte(damaged, size // 2)
            on = run(java + ["-XX:SharedArchiveFile=" + damaged, "-Xshare:on"] + verify + argv)
            auto = run(java + used_options(damaged) + verify + argv)
            unchecked = run(java + used_options(damaged) + argv)
            # The VM's -Xlog messages go to stdout, its errors to stderr.
            said = on[1].decode("utf-8", "replace") + on[2]
            refused = on[0] != 0 and "Checksum verification failed" in said and auto[:2] == plain[:2]
            samples = run_measure(tools, [[cached], java + used + argv, java + used + verify + argv], runs, 2, env)
            for label, s in zip(("cached", "java with the archive", "java with the archive, verified"), samples):
                check_statuses("%s on %s, %s" % (name, jdk_name, label), s, 0)
            c, a, v = [[x[0] / 1000 for x in s] for s in samples]
            done = subprocess.run([os.path.join(tools, "crc_archive"), str(crc_runs), archive],
                                  stdout=subprocess.PIPE, text=True, check=False)
            if done.returncode != 0:
                fail("crc_archive %s failed" % archive)
            lines = [l.split() for l in done.stdout.splitlines()]
            cold = median([int(l[0]) / 1000 for l in lines])
            resident = max(float(l[1]) for l in lines)
            warm = median([int(l[2]) / 1000 for l in lines])
            lo, hi = bootstrap_ratio(v, a)
            rows.append([name, jdk_name, "%.1f" % (size / 1e6), "%.0f" % median(c), "%.0f" % median(a),
                         "%.0f" % median(v), "%+.1f (%.3f..%.3f)" % (100 * (median(v) / median(a) - 1), lo, hi),
                         "yes" if refused else "no (status %d/%d)" % (on[0], auto[0]),
                         "%d" % unchecked[0] if unchecked[0] >= 0 else "signal %d" % -unchecked[0], "%.2f" % warm, "%.2f" % (100 * warm / median(c)), "%.2f" % cold,
                         "%.2f" % (100 * cold / median(c)), "%.0f" % resident])
    table(["wall ms, medians", "runtime", "archive MB", "cached", "java+archive", "+verify",
           "verify % (ratio 95% CI)", "damaged refused", "unchecked status", "crc warm ms", "% of cached",
           "crc cold ms", "% of cached", "resident %"], rows)
    print("(cached: the launcher with --class-data-cache, its archive in place, the second launch; java+archive:")
    print(" java with the options the launcher adds for the same archive; +verify: and -XX:+VerifySharedSpaces;")
    print(" damaged refused: a copy with the byte in its middle flipped ends a launch with -Xshare:on for a failed")
    print(" checksum and is passed over with -Xshare:auto; unchecked status: that copy's launch without the check;")
    print(" crc: crc_archive's crc32 of the whole file, median of %d, warm (in the page cache) and cold (its pages" % crc_runs)
    print(" dropped first; resident % = the most that stayed), as a share of cached)")
    print()


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    memory = "?"
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                memory = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
    jdk = "?"
    with open(os.path.join(JDK, "release")) as f:
        for line in f:
            if line.startswith("JAVA_RUNTIME_VERSION="):
                jdk = line.split("=", 1)[1].strip().strip('"')
    wine = subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True,
                          check=False).stdout.strip()
    print("== Machine ==")
    table(["", ""], [["nproc", str(len(os.sched_getaffinity(0)))], ["CPU", model],
                     ["memory", memory], ["kernel", platform.release()],
                     ["JDK", "%s (%s)" % (jdk, JDK)], ["Wine", wine]], numbers=False)
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    parser.add_argument("--tmp", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--win-launcher", required=True)
    parser.add_argument("--stub-vm", required=True)
    parser.add_argument("--win64-launcher", required=True)
    parser.add_argument("--stub-vm64", required=True)
    parser.add_argument("--part1-seconds", type=float, default=60)
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--parts", default="1234567")
    parser.add_argument("--cache-runs", type=int, default=11)
    parser.add_argument("--key-runs", type=int, default=41)
    args = parser.parse_args()
    started = time.time()
    machine()
    if "1" in args.parts:
        part1(args.tools, args.launcher, os.path.join(args.tmp, "p1"), args.part1_seconds)
    if "2" in args.parts:
        part2(args.tools, args.launcher, args.tmp, args.runs)
    if "3" in args.parts:
        part3(args.tools, {"win32": args.win_launcher, "win64": args.win64_launcher},
              {"win32": args.stub_vm, "win64": args.stub_vm64}, args.tmp, args.runs)
    if "4" in args.parts:
        part4(args.tools, args.launcher, args.tmp, args.runs)
    if "5" in args.parts:
        part5(args.tools, args.launcher, args.tmp, args.cache_runs)
    if "6" in args.parts:
        part6(args.tools, args.launcher, args.tmp, args.key_runs)
    if "7" in args.parts:
        part7(args.tools, args.launcher, args.tmp, args.cache_runs)
    print("benchmark took %.0f s" % (time.time() - started))


if __name__ == "__main__":
    main()
