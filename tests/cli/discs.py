"""Camcorder discs for the command-line tests, and judges of the video files
that kelto-extract writes from them.

    import discs
    missing = discs.missing_tools()          # skip the test when not empty
    disc = discs.build("finalised", folder)  # built once into folder/finalised
    disc.image                               # the .nrg image
    for recording in disc.recordings:        # in the order of the disc
        recording.source, recording.blocks, recording.duration, ...
    self.assertEqual([], discs.judge(written_file, disc.recordings[0]))

judge() says, one line a fault, what keeps a written file from being the
recording as a player sees it; its parts serve a test on their own too:
video_stream() and audio_stream() (the MPEG-2 video and the AC-3 frames as
ffmpeg demuxes them, bytes), clock() (the SCR of every pack, the blocks that
are no packs, the blocks where the clock goes back), probe() (ffprobe's
duration, size, aspect and channels), remux() (ffmpeg -c copy into .mkv: exit
code, size, errors), nav_packs() and vob_runs() (the NAV packs' fields, and
the VOB IDs they make of a file).

The kinds of disc (KINDS), each a few seconds a recording, PAL, AC-3 sound,
each recording a clip of its own picture and tone, encoded on its own so
that its clock starts at zero:

- finalised: DVD-Video with a menu in the video manager (VIDEO_TS.VOB) and
  one in the title set (VTS_01_0.VOB), each with three buttons; three
  recordings as three titles of title set 1; UDF/ISO with a Nero-style footer.
- cells: three recordings as three cells of one title, the second with a
  chapter point one second in.
- two_title_sets: two recordings at 16:9 720x576 in stereo in title set 1,
  one at 4:3 352x288 in mono in title set 2.
- unfinalised: no file system and no IFO, only the recordings' authored VOB
  files (each its own title set's VTS_0N_1.VOB, as dvdauthor made it) with
  runs of zero blocks before and between them, and the footer.
- dvd_vr: plain MPEG-2 program streams of 2048-byte packs (ffmpeg's "vob"
  muxer, which writes no NAV packs), the first two joined, among zero blocks.
- scratch: as unfinalised, with 100 blocks inside the second recording
  zeroed; Disc.damaged says which, Disc.fault_rules() makes them unreadable
  through tests/faults_fs.

A Disc also tells its menus, the files of its file system, and where the
footer begins. Every expected value comes from the tools' output: durations,
sizes, aspects and channels from ffprobe of the sources, blocks from the file
system's extents (isoinfo) or from how the image was laid, VOB and cell IDs
from the NAV packs.

What dvdauthor (0.7.2) makes of the clips, seen on these discs:

- The title VOB holds the clips' packs unchanged, one after another; only
  the NAV packs are rewritten (ffmpeg's DVD muxer writes them with every
  number zero). Each <vob> becomes a VOB ID of its own, counted on across
  the title set's titles (1, 2, 3 in three titles, and likewise in one title
  of three cells); a second title set counts from 1 again.
- A chapter point inside a <vob> starts a new cell of the same VOB ID
  (vobu_c_idn 1, then 2); the cell numbers start at 1 in every VOB ID.
- The SCR is left as ffmpeg wrote it: it starts at 0 with each <vob> and runs
  on across that vob's cells, so in VTS_01_1.VOB, and in the title sets'
  VOB files joined, it goes back to 0 at the first pack of each recording.
  ffprobe gives such a joined file the first recording's duration (2.016 s
  of 7 s); ffmpeg -c copy still makes a whole .mkv of it.
- In the menus every VOBU's PCI carries highlight information (hli_ss 1,
  btn_ns the button count); in the titles hli_ss and btn_ns are 0. A menu,
  too, is VOB ID 1, cell 1. dvdauthor drops the padding packs (stream 0xBE)
  that spumux leaves, so a menu VOB is shorter than the stream spumux
  wrote (by one block here).
- nv_pck_lbn (the PCI's and the DSI's alike) counts blocks from the start of
  the VOB file that holds the NAV pack, the menu's or the titles'; the DSI's
  nv_pck_scr is the NAV pack's own SCR at 90 kHz.

The NAV pack as read here: pack header (14 bytes), system header from 0x0E,
PCI packet (00 00 01 BF, substream 00) at 0x26 with nv_pck_lbn at 0x2D,
hli_ss at 0x8D (2 bytes, low 2 bits), btn_ns at 0x9E; DSI packet (substream
01) at 0x400 with nv_pck_lbn at 0x40B, vobu_vob_idn at 0x41F (2 bytes) and
vobu_c_idn at 0x422.
"""
import dataclasses
import functools
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib
from typing import List, NamedTuple, Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from disc_recipe import BLOCK, ToolFailed, date_files, disc_files, dvdauthor, encode, make_iso, write_nrg, \
    zero_filler  # noqa: E402

TOOLS = ["ffmpeg", "ffprobe", "dvdauthor", "spumux", "genisoimage", "isoinfo"]
KINDS = ("finalised", "cells", "two_title_sets", "unfinalised", "dvd_vr", "scratch")
PACK_START = b"\x00\x00\x01\xba"
FRAME = 1 / 25  # how far apart two durations of the same video may be


def missing_tools():
    """The tools that building or judging needs and this machine lacks."""
    return [tool for tool in TOOLS if shutil.which(tool) is None]


class Blocks(NamedTuple):
    """A run of 2048-byte blocks: the first and how many."""
    first: int
    count: int

    @property
    def end(self):
        return self.first + self.count


@dataclasses.dataclass
class Recording:
    source: str             # the recording's bytes as the disc holds them (its authored VOB, or the part
                            # of one that is its VOB ID; the clip itself on dvd_vr)
    clip: str               # the clip as ffmpeg encoded it
    duration: float         # ffprobe's, of source
    width: int
    height: int
    aspect: str             # "4:3", "16:9"
    channels: int
    blocks: Blocks          # where source lies in the image
    vob_id: Optional[int]   # from its NAV packs; None where there are none
    cells: List[int]        # the cell IDs of its NAV packs, in order, each once
    title_set: Optional[int]  # the title set it was authored in; None on dvd_vr


@dataclasses.dataclass
class Menu:
    name: str               # VIDEO_TS.VOB, VTS_01_0.VOB
    source: str             # the authored menu VOB
    blocks: Blocks
    buttons: int            # as many as spumux was given


@dataclasses.dataclass
class Disc:
    kind: str
    image: str
    data_size: int          # bytes before the footer
    recordings: List[Recording]
    menus: List[Menu]       # empty where the disc has none
    files: dict             # the file system's {NAME: Blocks}; empty where there is none
    damaged: Optional[Blocks] = None  # zeroed blocks (scratch)

    def fault_rules(self, name):
        """tests/faults_fs rules under which the damaged blocks of the image,
        mirrored as `name`, cannot be read."""
        return {name: {"fail_from": self.damaged.first * BLOCK, "fail_to": self.damaged.end * BLOCK}}


# --- The stream's own structures -------------------------------------------

def blocks_of(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + BLOCK] for i in range(0, len(data), BLOCK)]


def scr_of(pack):
    """The SCR of an MPEG-2 pack header, in 27 MHz ticks; None if `pack` begins with none."""
    if len(pack) < 14 or pack[:4] != PACK_START or pack[4] >> 6 != 1:
        return None
    bits = int.from_bytes(pack[4:10], "big")
    base = ((bits >> 43) & 0x7) << 30 | ((bits >> 27) & 0x7FFF) << 15 | (bits >> 11) & 0x7FFF
    return base * 300 + ((bits >> 1) & 0x1FF)


class Nav(NamedTuple):
    block: int        # in the file read
    pci_lbn: int
    dsi_lbn: int
    vob_id: int
    cell_id: int
    hli_status: int   # 0: no highlight information; 1: new
    buttons: int


def is_nav(pack):
    return (pack[:4] == PACK_START and pack[0x26:0x2D] == b"\x00\x00\x01\xbf\x03\xd4\x00"
            and pack[0x400:0x407] == b"\x00\x00\x01\xbf\x03\xfa\x01")


def nav_packs(path):
    """The NAV packs of a file, each as a Nav."""
    found = []
    for number, pack in enumerate(blocks_of(path)):
        if is_nav(pack):
            found.append(Nav(number, struct.unpack(">I", pack[0x2D:0x31])[0],
                             struct.unpack(">I", pack[0x40B:0x40F])[0], struct.unpack(">H", pack[0x41F:0x421])[0],
                             pack[0x422], struct.unpack(">H", pack[0x8D:0x8F])[0] & 3, pack[0x9E]))
    return found


def vob_runs(path):
    """The VOB IDs of a VOB file in its order: [(vob_id, Blocks, [cell IDs])],
    each VOBU taken from its NAV pack to the next."""
    navs = nav_packs(path)
    size = os.path.getsize(path) // BLOCK
    runs = []
    for nav, after in zip(navs, navs[1:] + [None]):
        end = after.block if after else size
        if runs and runs[-1][0] == nav.vob_id:
            vob_id, blocks, cells = runs[-1]
            runs[-1] = (vob_id, Blocks(blocks.first, end - blocks.first), cells)
        else:
            runs.append((nav.vob_id, Blocks(nav.block, end - nav.block), []))
        if nav.cell_id not in runs[-1][2]:
            runs[-1][2].append(nav.cell_id)
    return runs


# --- Judging a file ----------------------------------------------------------

def _demuxed(path, stream, muxer):
    result = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-i", path,
                             "-map", "0:" + stream, "-c", "copy", "-f", muxer, "-"],
                            capture_output=True, timeout=120)
    return result.stdout if result.returncode == 0 else b""


def video_stream(path):
    """The MPEG-2 video of a file as ffmpeg demuxes it (b"" if it finds none)."""
    return _demuxed(path, "v", "mpeg2video")


def audio_stream(path):
    """The AC-3 frames of a file as ffmpeg demuxes them (b"" if it finds none)."""
    return _demuxed(path, "a", "ac3")


class Clock(NamedTuple):
    scr: list         # [(block, SCR in 27 MHz ticks)] of every pack, in order
    not_packs: list   # the blocks that begin with no MPEG-2 pack header
    back: list        # the blocks whose SCR is below the pack's before


def clock(path):
    """The system clock of a file, read from its 2048-byte packs (a short
    last block is no pack)."""
    scr, not_packs, back = [], [], []
    for number, pack in enumerate(blocks_of(path)):
        ticks = scr_of(pack) if len(pack) == BLOCK else None
        if ticks is None:
            not_packs.append(number)
            continue
        if scr and ticks < scr[-1][1]:
            back.append(number)
        scr.append((number, ticks))
    return Clock(scr, not_packs, back)


class Probe(NamedTuple):
    duration: Optional[float]
    width: Optional[int]
    height: Optional[int]
    aspect: Optional[str]
    channels: Optional[int]


def probe(path):
    """What ffprobe says of a file: its duration, first video's size and aspect, first audio's channels."""
    result = subprocess.run(["ffprobe", "-v", "error", "-of", "json", "-show_entries",
                             "format=duration:stream=codec_type,width,height,display_aspect_ratio,channels", path],
                            capture_output=True, timeout=120)
    found = json.loads(result.stdout or b"{}")
    streams = found.get("streams", [])
    video = next((s for s in streams if s.get("codec_type") == "video"), {})
    audio = next((s for s in streams if s.get("codec_type") == "audio"), {})
    duration = found.get("format", {}).get("duration")
    return Probe(float(duration) if duration else None, video.get("width"), video.get("height"),
                 video.get("display_aspect_ratio"), audio.get("channels"))


class Remux(NamedTuple):
    returncode: int
    size: int         # of the .mkv written
    errors: str

    @property
    def ok(self):
        return self.returncode == 0 and self.size > 0


def remux(path, mkv):
    """Copies the streams of a file into the Matroska file `mkv` with
    ffmpeg -c copy, as a user keeps a recording."""
    result = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-i", path,
                             "-c", "copy", "-y", mkv], capture_output=True, timeout=120)
    size = os.path.getsize(mkv) if os.path.exists(mkv) else 0
    return Remux(result.returncode, size, result.stderr.decode(errors="replace"))


@functools.lru_cache(maxsize=64)
def _streams_of(path, stamp):
    return video_stream(path), audio_stream(path)


def source_streams(recording):
    """The video and AC-3 of a recording's source, demuxed once while the file stays as it is."""
    status = os.stat(recording.source)
    return _streams_of(recording.source, (status.st_size, status.st_mtime_ns, status.st_ino))


def judge(path, recording, mkv=None):
    """What keeps the file `path` from being `recording`, one line for each
    fault, each line beginning with what it is about ("video:", "sound:",
    "packs:", "clock:", "duration:", "picture:", "remux:"): its video and its
    AC-3 frames against the source's, its blocks and clock, what ffprobe says
    of it, and whether it remuxes to `mkv` (path + ".mkv" unless told,
    removed after) with at least all of its video. Empty when it is the
    recording, as the player sees it."""
    faults = []
    expected_video, expected_audio = source_streams(recording)
    video = video_stream(path)
    if video != expected_video:
        faults.append("video: %d bytes, not the recording's %d" % (len(video), len(expected_video)))
    audio = audio_stream(path)
    if audio != expected_audio:
        faults.append("sound: %d bytes of AC-3, not the recording's %d" % (len(audio), len(expected_audio)))
    ticks = clock(path)
    if ticks.not_packs:
        faults.append("packs: blocks %s are none" % ticks.not_packs[:10])
    if ticks.back:
        faults.append("clock: goes back at blocks %s" % ticks.back[:10])
    found = probe(path)
    if found.duration is None or abs(found.duration - recording.duration) > FRAME:
        faults.append("duration: %s s, not %s" % (found.duration, recording.duration))
    expected = (recording.width, recording.height, recording.aspect, recording.channels)
    if found[1:] != expected:
        faults.append("picture: %s by %s at %s with %s channels, not %s by %s at %s with %s" % (found[1:] + expected))
    mkv = mkv or path + ".mkv"
    copied = remux(path, mkv)
    if not copied.ok or copied.size < len(video):
        faults.append("remux: exit %d, %d bytes; %s" % (copied.returncode, copied.size, copied.errors.strip()))
    if os.path.exists(mkv):
        os.unlink(mkv)
    return faults


# --- Building the discs --------------------------------------------------------

class Clip(NamedTuple):
    picture: str      # a lavfi source
    tone: int         # Hz
    seconds: int
    size: str = "720x576"
    aspect: str = "4:3"
    channels: int = 2
    muxer: str = "dvd"   # "vob": the plain program stream, no NAV packs


def encode_clip(path, clip):
    # With grain over the pattern, as a camcorder's picture has, every frame
    # fills a pack or more and so gets a PTS of its own. A still pattern packs
    # several small frames into one PES packet, and the frames after the first
    # have none, which ffmpeg -c copy cannot put into Matroska.
    encode(path, "%s=size=%s:rate=25:duration=%d,noise=alls=12:allf=t" % (clip.picture, clip.size, clip.seconds),
           "sine=frequency=%d:sample_rate=48000:duration=%d" % (clip.tone, clip.seconds),
           ["-s", clip.size, "-aspect", clip.aspect, "-ac", str(clip.channels), "-f", clip.muxer])


def write_png(path, width, height, boxes, colour):
    """An RGBA picture, transparent but for `boxes` ((x0, y0, x1, y1)) in `colour` (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        row = bytearray(width * 4)
        for x0, y0, x1, y1 in boxes:
            if y0 <= y < y1:
                row[x0 * 4:x1 * 4] = bytes(colour + (255,)) * (x1 - x0)
        rows += b"\x00" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def make_menu(folder, name, picture, buttons):
    """A still menu of one second, silent, with `buttons` buttons that spumux
    lays over it as a subpicture with highlight and select colours."""
    background = os.path.join(folder, name + "-background.mpg")
    encode(background, "%s=size=720x576:rate=25:duration=1" % picture,
           "aevalsrc=exprs=0|0:sample_rate=48000:duration=1", ["-aspect", "4:3"])
    boxes = [(96, 96 + 128 * n, 400, 176 + 128 * n) for n in range(buttons)]
    layers = {}
    for layer, colour in [("image", (255, 255, 255)), ("highlight", (255, 255, 0)), ("select", (255, 0, 0))]:
        layers[layer] = os.path.join(folder, "%s-%s.png" % (name, layer))
        write_png(layers[layer], 720, 576, boxes, colour)
    control = os.path.join(folder, name + "-spumux.xml")
    with open(control, "w") as xml:
        xml.write('<subpictures><stream><spu start="00:00:00.00" force="yes" image="%(image)s"'
                  ' highlight="%(highlight)s" select="%(select)s">' % layers)
        for number, (x0, y0, x1, y1) in enumerate(boxes, 1):
            xml.write('<button name="b%d" x0="%d" y0="%d" x1="%d" y1="%d"/>' % (number, x0, y0, x1, y1))
        xml.write("</spu></stream></subpictures>")
    menu = os.path.join(folder, name + ".mpg")
    with open(background, "rb") as stream_in, open(menu, "wb") as stream_out:
        result = subprocess.run(["spumux", "-m", "dvd", control], stdin=stream_in, stdout=stream_out,
                                stderr=subprocess.PIPE, env=dict(os.environ, VIDEO_FORMAT="PAL"))
    if result.returncode != 0:
        raise ToolFailed("spumux failed:\n" + result.stderr.decode(errors="replace"))
    return menu


def menu_xml(menu, entry, commands):
    """A menu of one PGC, shown until a button is pressed, with a command for each of its buttons."""
    buttons = "".join('<button name="b%d">%s</button>' % (n, c) for n, c in enumerate(commands, 1))
    return '<menus><pgc entry="%s">%s<vob file="%s" pause="inf"/></pgc></menus>' % (entry, buttons, menu)


def titles_xml(title_pgcs):
    return "<titles>%s</titles>" % "".join("<pgc>%s</pgc>" % pgc for pgc in title_pgcs)


def author(folder, xml_body):
    """Authors <dvdauthor>xml_body</dvdauthor> into folder/disc; returns its VIDEO_TS."""
    disc = os.path.join(folder, "disc")
    control = os.path.join(folder, "dvd.xml")
    with open(control, "w") as xml:
        xml.write("<dvdauthor>%s</dvdauthor>" % xml_body)
    dvdauthor(["-o", disc, "-x", control])
    date_files(disc)
    return os.path.join(disc, "VIDEO_TS")


def cut(path, blocks, into):
    """Writes `blocks` of the file `path` into the file `into`."""
    with open(path, "rb") as f, open(into, "wb") as out:
        f.seek(blocks.first * BLOCK)
        out.write(f.read(blocks.count * BLOCK))
    return into


class Builder:
    def __init__(self, kind, folder):
        self.kind = kind
        self.folder = folder
        self.clips = os.path.join(folder, "clips")
        self.parts = os.path.join(folder, "recordings")
        os.makedirs(self.clips)
        os.makedirs(self.parts)
        self.image = os.path.join(folder, kind + ".nrg")
        self.encoded = 0
        self.recorded = 0

    def encode(self, clips):
        """Encodes each clip on its own, so that its clock starts at zero."""
        paths = []
        for clip in clips:
            self.encoded += 1
            paths.append(os.path.join(self.clips, "%d.mpg" % self.encoded))
            encode_clip(paths[-1], clip)
        return paths

    def recording(self, source, clip, blocks, vob_id=None, cells=(), title_set=None):
        found = probe(source)
        return Recording(source, clip, found.duration, found.width, found.height, found.aspect, found.channels,
                         blocks, vob_id, list(cells), title_set)

    def finish_iso(self, video_ts):
        """The image of the authored disc; its file system's files, as the image lists them."""
        iso = os.path.join(self.folder, "data.iso")
        make_iso(os.path.dirname(video_ts), iso, "KELTO_" + self.kind.upper())
        zero_filler(iso, disc_files(iso))
        write_nrg(iso, self.image)
        size = os.path.getsize(iso)
        os.unlink(iso)
        files = {name: Blocks(block, (length + BLOCK - 1) // BLOCK)
                 for name, (block, length) in disc_files(self.image).items()}
        return files, size

    def title_recordings(self, video_ts, files, clips, title_set):
        """The recordings of a title set's VOB file, one for each VOB ID."""
        name = "VTS_%02d_1.VOB" % title_set
        vob = os.path.join(video_ts, name)
        runs = vob_runs(vob)
        if len(runs) != len(clips):
            raise ToolFailed("dvdauthor made %d VOB IDs of %d clips in %s" % (len(runs), len(clips), vob))
        found = []
        for (vob_id, blocks, cells), clip in zip(runs, clips):
            self.recorded += 1
            part = cut(vob, blocks, os.path.join(self.parts, "%d.vob" % self.recorded))
            image_blocks = Blocks(files[name].first + blocks.first, blocks.count)
            found.append(self.recording(part, clip, image_blocks, vob_id, cells, title_set))
        return found

    def lay_out(self, sources, gaps, tail):
        """Writes the image without a file system: gaps[i] zero blocks before
        sources[i] (files of whole blocks), `tail` zero blocks after the last,
        then the footer. Returns where each source lies."""
        placed = []
        data = os.path.join(self.folder, "data.bin")
        with open(data, "wb") as out:
            block = 0
            for gap, source in zip(gaps, sources):
                out.write(bytes(gap * BLOCK))
                count = os.path.getsize(source) // BLOCK
                with open(source, "rb") as f:
                    shutil.copyfileobj(f, out)
                placed.append(Blocks(block + gap, count))
                block += gap + count
            out.write(bytes(tail * BLOCK))
        write_nrg(data, self.image)
        size = os.path.getsize(data)
        os.unlink(data)
        return placed, size


def _finalised(b):
    clips = b.encode([Clip("testsrc2", 440, 2), Clip("smptebars", 550, 3), Clip("testsrc", 660, 2)])
    menu_folder = os.path.join(b.folder, "menus")
    os.makedirs(menu_folder)
    vmgm = make_menu(menu_folder, "vmgm", "pal75bars", 3)
    vts = make_menu(menu_folder, "vts", "rgbtestsrc", 3)
    video_ts = author(b.folder, "<vmgm>%s</vmgm><titleset>%s%s</titleset>" % (
        menu_xml(vmgm, "title", ["jump titleset 1 menu;", "jump title 1;", "jump title 2;"]),
        menu_xml(vts, "root", ["jump title 1;", "jump title 2;", "jump title 3;"]),
        titles_xml('<vob file="%s"/>' % clip for clip in clips)))
    files, size = b.finish_iso(video_ts)
    menus = [Menu(name, os.path.join(video_ts, name), files[name], 3) for name in ["VIDEO_TS.VOB", "VTS_01_0.VOB"]]
    return Disc(b.kind, b.image, size, b.title_recordings(video_ts, files, clips, 1), menus, files)


def _cells(b):
    clips = b.encode([Clip("testsrc", 440, 2), Clip("testsrc2", 550, 3), Clip("smptebars", 660, 2)])
    chapters = {1: ' chapters="0,1"'}
    video_ts = author(b.folder, "<vmgm/><titleset>%s</titleset>" % titles_xml(
        ["".join('<vob file="%s"%s/>' % (clip, chapters.get(n, "")) for n, clip in enumerate(clips))]))
    files, size = b.finish_iso(video_ts)
    return Disc(b.kind, b.image, size, b.title_recordings(video_ts, files, clips, 1), [], files)


def _two_title_sets(b):
    wide = b.encode([Clip("testsrc2", 440, 2, aspect="16:9"), Clip("pal100bars", 550, 2, aspect="16:9")])
    small = b.encode([Clip("testsrc", 660, 3, size="352x288", channels=1)])
    video_ts = author(b.folder, "<vmgm/><titleset>%s</titleset><titleset>%s</titleset>" % (
        titles_xml('<vob file="%s"/>' % clip for clip in wide), titles_xml(['<vob file="%s"/>' % small[0]])))
    files, size = b.finish_iso(video_ts)
    recordings = b.title_recordings(video_ts, files, wide, 1) + b.title_recordings(video_ts, files, small, 2)
    return Disc(b.kind, b.image, size, recordings, [], files)


def _unfinalised_recordings(b, clips):
    """The clips, each authored as a title set of its own: [(VOB, clip, vob runs)]."""
    video_ts = author(b.folder, "<vmgm/>" + "".join(
        "<titleset>%s</titleset>" % titles_xml(['<vob file="%s"/>' % clip]) for clip in clips))
    vobs = [os.path.join(video_ts, "VTS_%02d_1.VOB" % n) for n in range(1, len(clips) + 1)]
    return [(vob, clip, vob_runs(vob)) for vob, clip in zip(vobs, clips)]


def _unfinalised(b, damage=None):
    clips = b.encode([Clip("testsrc2", 440, 2), Clip("smptebars", 550, 3, aspect="16:9"), Clip("testsrc", 660, 2)])
    authored = _unfinalised_recordings(b, clips)
    placed, size = b.lay_out([vob for vob, _, _ in authored], [48, 16, 7], 24)
    recordings = []
    for number, ((vob, clip, runs), blocks) in enumerate(zip(authored, placed), 1):
        (vob_id, _, cells), = runs
        recordings.append(b.recording(vob, clip, blocks, vob_id, cells, number))
    damaged = None
    if damage:
        # From a little before the NAV pack in the middle of the second
        # recording: the end of one VOBU and the start of the next, NAV pack and all.
        navs = nav_packs(authored[1][0])
        middle = navs[len(navs) // 2].block
        damaged = Blocks(placed[1].first + middle - damage // 3, damage)
        with open(b.image, "r+b") as f:
            f.seek(damaged.first * BLOCK)
            f.write(bytes(damaged.count * BLOCK))
    return Disc(b.kind, b.image, size, recordings, [], {}, damaged)


def _dvd_vr(b):
    clips = b.encode([Clip("testsrc2", 440, 2, muxer="vob"), Clip("smptebars", 550, 2, muxer="vob"),
                      Clip("testsrc", 660, 3, aspect="16:9", muxer="vob")])
    placed, size = b.lay_out(clips, [32, 0, 16], 8)
    recordings = [b.recording(clip, clip, blocks) for clip, blocks in zip(clips, placed)]
    return Disc(b.kind, b.image, size, recordings, [], {})


RECIPES = {
    "finalised": _finalised,
    "cells": _cells,
    "two_title_sets": _two_title_sets,
    "unfinalised": _unfinalised,
    "dvd_vr": _dvd_vr,
    "scratch": lambda b: _unfinalised(b, damage=100),
}


def _to_json(disc):
    return json.dumps(dataclasses.asdict(disc), indent=1)


def _from_json(text):
    found = json.loads(text)
    blocks = lambda value: Blocks(*value) if value else None  # noqa: E731
    found["recordings"] = [Recording(**dict(r, blocks=blocks(r["blocks"]))) for r in found["recordings"]]
    found["menus"] = [Menu(**dict(m, blocks=blocks(m["blocks"]))) for m in found["menus"]]
    found["files"] = {name: Blocks(*value) for name, value in found["files"].items()}
    found["damaged"] = blocks(found["damaged"])
    return Disc(**found)


def build(kind, folder):
    """The disc of `kind` (one of KINDS), built into folder/kind unless it is
    there already; its manifest is kept there as manifest.json."""
    home = os.path.abspath(os.path.join(folder, kind))
    manifest = os.path.join(home, "manifest.json")
    if os.path.exists(manifest):
        with open(manifest) as f:
            return _from_json(f.read())
    shutil.rmtree(home, ignore_errors=True)  # a build that stopped halfway
    disc = RECIPES[kind](Builder(kind, home))
    with open(manifest + ".new", "w") as f:
        f.write(_to_json(disc))
    os.replace(manifest + ".new", manifest)
    return disc
