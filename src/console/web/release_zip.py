"""Writes the web page's release zip: the named files of a folder, in the
order given, each with the same date and mode, so that the same files give
the same bytes on every build.
    release_zip.py OUT.zip FOLDER FILE...
"""
import sys
import zipfile
from pathlib import Path

DATE = (1991, 1, 1, 0, 0, 0)


def main(out, folder, *names):
    with zipfile.ZipFile(out, "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, DATE)
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, (Path(folder) / name).read_bytes(), compresslevel=9)


if __name__ == "__main__":
    main(*sys.argv[1:])
