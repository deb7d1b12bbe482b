#!/usr/bin/env python3
"""The desktop's thumbnail factory (GNOME's, sandbox and all) previews icon files through the
installed thumbnailer entry, and the pictures it gets are those independent decoders read; a
damaged file gets none, and leaves no file behind.
factory_test.py SOURCE_DIR BUILD_DIR"""
import io, os, shutil, struct, subprocess, sys, tempfile

source, build = sys.argv[1], sys.argv[2]
data = os.path.join(source, "tests/data")
program_dir = os.path.join(build, "src/thumbnailer")
work = tempfile.mkdtemp()
# Set before GLib reads them: the entry and the MIME types installed under a temporary prefix.
os.environ.update(HOME=work, XDG_CACHE_HOME=os.path.join(work, "cache"), XDG_DATA_HOME=os.path.join(work, "home"),
                  XDG_DATA_DIRS=os.path.join(work, "share") + ":/usr/share")
try:
    import gi
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop, Gio
    from PIL import Image
except (ImportError, ValueError) as e:
    print("skipped:", e, "(scripts/install-deps installs python3-gi, gir1.2-gnomedesktop-3.0, python3-pil)")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)

os.makedirs(os.path.join(work, "share/thumbnailers"))
os.makedirs(os.path.join(work, "share/mime/packages"))
shutil.copy(os.path.join(source, "packaging/vexilo.thumbnailer"), os.path.join(work, "share/thumbnailers"))
shutil.copy(os.path.join(source, "packaging/vexilo-mime.xml"), os.path.join(work, "share/mime/packages/vexilo.xml"))
subprocess.run(["update-mime-database", os.path.join(work, "share/mime")], check=True)
# The sandbox sees /usr only, where the program is installed; the build folder is shown to it too.
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
if os.path.exists("/usr/bin/bwrap"):
    with open(os.path.join(bin_dir, "bwrap"), "w") as f:
        f.write(f'#!/bin/sh\nexec /usr/bin/bwrap --ro-bind "{program_dir}" "{program_dir}" "$@"\n')
    os.chmod(os.path.join(bin_dir, "bwrap"), 0o755)
os.environ["PATH"] = f"{bin_dir}:{program_dir}:/usr/bin:/bin"


def factory_thumbnail(path, size):
    factory = GnomeDesktop.DesktopThumbnailFactory.new(size)
    info = Gio.File.new_for_path(path).query_info("standard::content-type", 0, None)
    uri = Gio.File.new_for_path(path).get_uri()
    if not factory.can_thumbnail(uri, info.get_content_type(), 0):
        return info.get_content_type()
    try:
        pixbuf = factory.generate_thumbnail(uri, info.get_content_type(), None)
    except Exception:
        return None
    mode = "RGBA" if pixbuf.get_has_alpha() else "RGB"
    rows = pixbuf.get_pixels()
    return Image.frombytes(mode, (pixbuf.get_width(), pixbuf.get_height()), rows, "raw", mode, pixbuf.get_rowstride()).convert("RGBA")


def premultiplied(image):
    return [tuple(c * p[3] // 255 for c in p[:3]) + (p[3],) for p in image.getdata()]


# Independent readings of the picture each file should show.
def pillow(name, size):
    image = Image.open(os.path.join(data, name))
    image.size = (size, size, 1) if name.endswith(".icns") else (size, size)
    return image.convert("RGBA")


def wrestool_first_group(name):
    ico = subprocess.run(["wrestool", "-x", "--type=14", os.path.join(data, name)], capture_output=True, check=True).stdout
    return Image.open(io.BytesIO(ico)).convert("RGBA")


def icn_sharp(name):  # the one ICN# of a MacBinary file: 32 rows of icon bits, then of mask bits
    blob = open(os.path.join(data, name), "rb").read()
    fork = blob[128 + (struct.unpack(">I", blob[83:87])[0] + 127) // 128 * 128:]
    bits = fork[struct.unpack(">I", fork[0:4])[0] + 4:][:256]
    bit = lambda k, i: bits[k + i // 8] >> (7 - i % 8) & 1
    return Image.frombytes("RGBA", (32, 32), bytes(v for i in range(1024) for v in (
        (0, 0, 0, 255) if bit(0, i) else (255, 255, 255, 255 if bit(128, i) else 0))))


def xcursor_first(name, nominal):  # the first image of that nominal size, premultiplied ARGB
    blob = open(os.path.join(data, name), "rb").read()
    for k in range(struct.unpack("<I", blob[12:16])[0]):
        kind, subtype, at = struct.unpack("<III", blob[16 + 12 * k:28 + 12 * k])
        if kind == 0xFFFD0002 and subtype == nominal:
            width, height = struct.unpack("<II", blob[at + 16:at + 24])
            return Image.frombytes("RGBa", (width, height), blob[at + 36:at + 36 + 4 * width * height], "raw", "BGRa").convert("RGBA")


NORMAL, LARGE = GnomeDesktop.DesktopThumbnailSize.NORMAL, GnomeDesktop.DesktopThumbnailSize.LARGE
cases = [
    ("modern.icns", NORMAL, lambda: pillow("modern.icns", 128)),
    ("modern.icns", LARGE, lambda: pillow("modern.icns", 256)),
    ("peer_magick_32bit.ico", LARGE, lambda: pillow("peer_magick_32bit.ico", 128)),  # never enlarged
    ("cursors.exe", NORMAL, lambda: wrestool_first_group("cursors.exe")),
    ("classic.bin", NORMAL, lambda: icn_sharp("classic.bin")),
    ("animated.xcursor", NORMAL, lambda: xcursor_first("animated.xcursor", 48)),
]
failures = []
for name, size, expected in cases:
    got, want = factory_thumbnail(os.path.join(data, name), size), expected()
    if not isinstance(got, Image.Image):
        failures.append(f"{name} at {size.value_nick}: no thumbnail ({got})")
    elif got.size != want.size or max(abs(a - b) for p, q in zip(premultiplied(got), premultiplied(want)) for a, b in zip(p, q)) > 2:
        failures.append(f"{name} at {size.value_nick}: {got.size}, not the picture expected {want.size}")

# Each but the last still holds whole pictures before the damage.
modern, ico = (open(os.path.join(data, name), "rb").read() for name in ("modern.icns", "peer_magick_32bit.ico"))
damaged = [("cut.icns", modern[:20000]), ("cut.ico", ico[:len(ico) - 100]),
           ("garbage.ico", ico[:6 + 16 * 4] + bytes(range(256)) * 4), ("empty.ico", b"")]
for name, content in damaged:
    folder = tempfile.mkdtemp(dir=work)
    path, out = os.path.join(folder, name), os.path.join(folder, "out", "thumbnail.png")
    os.makedirs(os.path.dirname(out))
    open(path, "wb").write(content)
    run = subprocess.run(["vexilo-thumbnailer", "-s", "128", path, out], capture_output=True)
    if run.returncode == 0 or run.stdout or os.listdir(os.path.dirname(out)):
        failures.append(f"{name}: exit {run.returncode}, {run.stdout!r}, left {os.listdir(os.path.dirname(out))}")
    if isinstance(factory_thumbnail(path, NORMAL), Image.Image):
        failures.append(f"{name}: the factory made a thumbnail")

shutil.rmtree(work)
print("\n".join(failures) or "every thumbnail as expected")
sys.exit(1 if failures else 0)
