#!/usr/bin/env python3
"""GNOME's thumbnail factory (its sandbox included) previews icon files through the thumbnailer
entry, and gets the pictures independent decoders read; a damaged file gets none and leaves no
file behind. factory_test.py SOURCE_DIR BUILD_DIR"""
import io, os, shutil, subprocess, sys, tempfile

source, build = sys.argv[1:3]
data, program_dir, work = os.path.join(source, "tests/data"), os.path.join(build, "src/thumbnailer"), tempfile.mkdtemp()
share = os.path.join(work, "share")
# Read by GLib once: the entry and the MIME types installed under a temporary prefix.
os.environ.update(HOME=work, XDG_CACHE_HOME=work + "/cache", XDG_DATA_DIRS=share + ":/usr/share",
                  PATH=f"{work}:{program_dir}:/usr/bin:/bin")
try:
    import gi
    gi.require_version("GnomeDesktop", "3.0")
    from gi.repository import GnomeDesktop, Gio
    from PIL import Image
except (ImportError, ValueError) as e:
    print("skipped:", e, "(scripts/install-deps installs python3-gi and gir1.2-gnomedesktop-3.0)")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)
for folder, file, name in (("thumbnailers", "vexilo.thumbnailer", "vexilo.thumbnailer"), ("mime/packages", "vexilo-mime.xml", "vexilo.xml")):
    os.makedirs(os.path.join(share, folder))
    shutil.copy(os.path.join(source, "packaging", file), os.path.join(share, folder, name))
subprocess.run(["update-mime-database", share + "/mime"], check=True)
# The sandbox shows /usr, where the program is installed; the build folder is shown to it too.
# In a sanitizer build the leak checker, which stops the program to scan it, is off inside the
# sandbox (its seccomp filter forbids that); the direct runs below still check for leaks.
with open(work + "/bwrap", "w") as f:
    f.write('#!/bin/sh\nexport ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"\n'
            f'exec /usr/bin/bwrap --ro-bind "{program_dir}" "{program_dir}" "$@"\n')
os.chmod(work + "/bwrap", 0o755)


def factory_thumbnail(path, size):
    file = Gio.File.new_for_path(path)
    content = file.query_info("standard::content-type", 0, None).get_content_type()
    try:
        pixbuf = GnomeDesktop.DesktopThumbnailFactory.new(size).generate_thumbnail(file.get_uri(), content, None)
    except Exception as e:
        return f"{content}: {e}"
    mode = "RGBA" if pixbuf.get_has_alpha() else "RGB"
    return Image.frombytes(mode, (pixbuf.get_width(), pixbuf.get_height()), pixbuf.get_pixels(), "raw", mode, pixbuf.get_rowstride()).convert("RGBA")


def opened(name, size=None, bytes=None):  # Pillow's reading, of a size when it holds several
    image = Image.open(io.BytesIO(bytes) if bytes else os.path.join(data, name))
    if size: image.size = (size, size, 1) if name.endswith(".icns") else (size, size)
    return image.convert("RGBA")


def converted(name, slot):  # the slot's picture as vexilo-convert extracts it (readers tested apart)
    out = os.path.join(work, slot + ".png")
    subprocess.run([build + "/src/cli/vexilo-convert", os.path.join(data, name), "--slot", slot, "--png", out, "--force"], check=True)
    return Image.open(out).convert("RGBA")


NORMAL, LARGE = GnomeDesktop.DesktopThumbnailSize.NORMAL, GnomeDesktop.DesktopThumbnailSize.LARGE
wrestool = lambda name: subprocess.run(["wrestool", "-x", "--type=14", os.path.join(data, name)], capture_output=True, check=True).stdout
cases = [("modern.icns", NORMAL, lambda: opened("modern.icns", 128)), ("modern.icns", LARGE, lambda: opened("modern.icns", 256)),
         ("peer_magick_32bit.ico", LARGE, lambda: opened("peer_magick_32bit.ico", 128)),  # never enlarged
         ("cursors.exe", NORMAL, lambda: opened("", bytes=wrestool("cursors.exe"))),  # its first group
         ("classic.bin", NORMAL, lambda: converted("classic.bin", "icNB")),  # ICN# alone, its mask as alpha
         ("animated.xcursor", NORMAL, lambda: converted("animated.xcursor", "ic48"))]  # the first frame
premultiplied = lambda image: [c * p[3] // 255 for p in image.getdata() for c in p[:3]] + [p[3] for p in image.getdata()]
failures = []
for name, size, expected in cases:
    got, want = factory_thumbnail(os.path.join(data, name), size), expected()
    if not isinstance(got, Image.Image) or got.size != want.size or max(map(lambda a, b: abs(a - b), premultiplied(got), premultiplied(want))) > 2:
        failures.append(f"{name} at {size.value_nick}: {getattr(got, 'size', got)}, not the picture expected {want.size}")

# Each but the last two still holds whole pictures before the damage.
modern, ico = (open(os.path.join(data, name), "rb").read() for name in ("modern.icns", "peer_magick_32bit.ico"))
for name, content in (("cut.icns", modern[:20000]), ("cut.ico", ico[:-100]), ("garbage.ico", ico[:70] + bytes(range(256)) * 4), ("empty.ico", b"")):
    folder = tempfile.mkdtemp(dir=work)
    open(os.path.join(folder, name), "wb").write(content)
    run = subprocess.run(["vexilo-thumbnailer", "-s", "128", os.path.join(folder, name), folder + "/thumbnail.png"], capture_output=True)
    if run.returncode == 0 or run.stdout or os.listdir(folder) != [name] or isinstance(factory_thumbnail(os.path.join(folder, name), NORMAL), Image.Image):
        failures.append(f"{name}: exit {run.returncode}, {run.stdout!r}, left {os.listdir(folder)}, or the factory made a thumbnail")
shutil.rmtree(work)
print("\n".join(failures) or "every thumbnail as expected")
sys.exit(1 if failures else 0)
