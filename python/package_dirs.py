"""Prints the package directories of this interpreter, relative to an
install prefix, as PREFIX=DIR entries separated by ';' (the first match
wins; '*' stands for any prefix)."""
import sysconfig


def relative_platlib(scheme, prefix):
    path = sysconfig.get_path("platlib", scheme, vars={"base": prefix, "platbase": prefix})
    return path[len(prefix):].lstrip("/")


entries = []
schemes = sysconfig.get_scheme_names()
# Debian's interpreter: /usr for the system's packages, /usr/local for the
# administrator's.
if "deb_system" in schemes:
    entries.append("/usr=" + relative_platlib("deb_system", "/usr"))
if "posix_local" in schemes:
    local = relative_platlib("posix_local", "/usr")
    entries.append("/usr/local=" + local[len("local/"):])
entries.append("*=" + relative_platlib("posix_prefix", "/prefix"))
print(";".join(entries))
