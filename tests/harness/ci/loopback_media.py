"""Media for the harness runs, made with the ffmpeg command line, and a loopback HTTP server for them."""

import fcntl
import http.server
import shutil
import subprocess
import threading
from pathlib import Path

# Where the built-in samples live under their public origin; the harness run points that origin here.
BUILT_IN_HLS_PATHS = [
    "/videos/streaming/examples/img_bipbop_adv_example_fmp4/master.m3u8",
    "/videos/streaming/examples/bipbop_16x9/bipbop_16x9_variant.m3u8",
    "/videos/streaming/examples/adv_dv_atmos/main.m3u8",
    "/x36xhzz/x36xhzz.m3u8",
    "/k8s/features/stable/video/tears-of-steel/tears-of-steel.ism/.m3u8",
]
BUILT_IN_SEGMENT_PATH = "/videos/streaming/examples/bipbop_16x9/gear1/fileSequence0.ts"

SUBTITLES = """1
00:00:00,500 --> 00:00:29,500
Loopback subtitle track
"""

MASTER_PLAYLIST = """#EXTM3U
#EXT-X-VERSION:3
#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=320x180
index.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=200000,RESOLUTION=320x180
index.m3u8
"""


def _ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", *arguments], check=True)


# How long the long HLS stream plays: through every window of the judder probe that watches one stream.
LONG_HLS_SECONDS = 75


def make_media(folder: Path) -> Path:
    """Makes the media once per folder: a 30 s clip with two audio tracks and a subtitle track, a short
    MPEG-TS clip, and an HLS playlist with its segments and a multi-variant playlist over it; then, once
    too, a long HLS stream with its own multi-variant playlist."""
    folder.parent.mkdir(parents=True, exist_ok=True)
    # Runs of several modes may start at once on one folder.
    with open(folder.parent / f"{folder.name}.lock", "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (folder / "ready").exists():
            _make_short_media(folder)
        _make_long_hls(folder)
    return folder


def _make_long_hls(folder: Path):
    ready = folder / "long-ready"
    if ready.exists():
        return
    long_hls = folder / "hls-long"
    if long_hls.exists():
        shutil.rmtree(long_hls)
    long_hls.mkdir()
    _ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x180:rate=25", "-f", "lavfi",
            "-i", "sine=frequency=440:sample_rate=48000", "-t", str(LONG_HLS_SECONDS),
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "64k", "-ac", "1", "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
            "-hls_segment_filename", str(long_hls / "segment%03d.ts"), str(long_hls / "index.m3u8"))
    (long_hls / "master.m3u8").write_text(MASTER_PLAYLIST, encoding="utf-8")
    ready.write_text("")


def _make_short_media(folder: Path):
    ready = folder / "ready"
    if folder.exists():
        shutil.rmtree(folder)
    (folder / "hls").mkdir(parents=True)
    subtitles = folder / "subtitles.srt"
    subtitles.write_text(SUBTITLES, encoding="utf-8")
    video = ["-f", "lavfi", "-i", "testsrc=size=320x180:rate=25"]
    _ffmpeg(*video, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
            "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000", "-i", str(subtitles),
            "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-t", "30",
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "64k", "-ac", "1", "-c:s", "srt",
            "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=deu",
            "-metadata:s:s:0", "language=eng", str(folder / "clip.mkv"))
    _ffmpeg(*video, "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "12",
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
            "-c:a", "aac", "-b:a", "64k", "-ac", "1", "-f", "mpegts", str(folder / "clip.ts"))
    _ffmpeg("-i", str(folder / "clip.ts"), "-c", "copy", "-f", "hls", "-hls_time", "2",
            "-hls_playlist_type", "vod", "-hls_segment_filename", str(folder / "hls" / "segment%03d.ts"),
            str(folder / "hls" / "index.m3u8"))
    (folder / "hls" / "master.m3u8").write_text(MASTER_PLAYLIST, encoding="utf-8")
    ready.write_text("")


ARTWORK_COUNT = 1000


def make_artwork(folder: Path) -> Path:
    """Makes one channel logo and one movie poster as PNG files, once per folder."""
    folder.mkdir(parents=True, exist_ok=True)
    for name, colour, size in [("logo.png", "0x22D3EE", "200x120"), ("poster.png", "0x7C3AED", "300x450")]:
        if not (folder / name).exists():
            _ffmpeg("-f", "lavfi", "-i", f"color=c={colour}:s={size}", "-frames:v", "1", str(folder / name))
    return folder


def artwork_routes(artwork: Path) -> dict:
    """"/logo/<n>.png" and "/poster/<n>.png" for n below ARTWORK_COUNT, each the same image: as many
    addresses as a large library has distinct images."""
    routes = {}
    for n in range(ARTWORK_COUNT):
        routes[f"/logo/{n}.png"] = artwork / "logo.png"
        routes[f"/poster/{n}.png"] = artwork / "poster.png"
    return routes


def media_routes(media: Path) -> dict:
    """Every path the server answers, with its file; anything else is 404."""
    routes = {
        "/media/clip.mkv": media / "clip.mkv",
        "/media/clip.ts": media / "clip.ts",
        BUILT_IN_SEGMENT_PATH: media / "clip.ts",
    }
    hls = media / "hls"
    for directory in ["/hls"] + [path.rsplit("/", 1)[0] for path in BUILT_IN_HLS_PATHS]:
        for file in hls.iterdir():
            routes[f"{directory}/{file.name}"] = file
    for path in BUILT_IN_HLS_PATHS:
        routes[path] = hls / "index.m3u8"
    for file in (media / "hls-long").iterdir():
        routes[f"/hls-long/{file.name}"] = file
    return routes


class LoopbackFileServer:
    """Serves fixed files on 127.0.0.1 at a port the system chooses, on a thread of its own."""

    def __init__(self, routes: dict):
        content_types = {".m3u8": "application/vnd.apple.mpegurl", ".ts": "video/mp2t", ".mkv": "video/x-matroska",
                         ".png": "image/png"}

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self._answer(with_body=True)

            def do_HEAD(self):
                self._answer(with_body=False)

            def _answer(self, with_body):
                file = routes.get(self.path.split("?", 1)[0])
                if file is None:
                    self.send_error(404)
                    return
                body = file.read_bytes()
                self.send_response(200)
                self.send_header("Content-Type", content_types.get(file.suffix, "application/octet-stream"))
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if with_body:
                    try:
                        self.wfile.write(body)
                    except (BrokenPipeError, ConnectionResetError):
                        pass

            def log_message(self, *arguments):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    @property
    def origin(self) -> str:
        return f"http://127.0.0.1:{self._server.server_address[1]}"

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exception):
        self._server.shutdown()
        self._server.server_close()
