"""The mock companion portal as a child process of the driver, spoken to over its standard input and output."""

import subprocess
from pathlib import Path


class MockCompanionPortal:
    """Starts the portal program and reads its address; closing its input ends it."""

    def __init__(self, program: Path):
        self.process = subprocess.Popen([str(program)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        first = self.process.stdout.readline().strip()
        if not first.startswith("portal "):
            self.close()
            raise RuntimeError(f"the mock companion portal did not start: {first!r}")
        self.base_url = first.split(" ", 1)[1]

    def _ask(self, command: str) -> str:
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def drop_m3u_playlist(self) -> str:
        """The M3U playlist leaves the portal's sync; gives its local source id."""
        answer = self._ask("drop")
        if not answer.startswith("dropped "):
            raise RuntimeError(f"the mock companion portal did not drop the playlist: {answer!r}")
        return answer.split(" ", 1)[1]

    def received_device_secrets(self) -> list:
        """Every device key the portal received. Kept in memory only: no file of the run may hold one."""
        secrets = []
        line = self._ask("secrets")
        while line.startswith("secret "):
            secrets.append(line.split(" ", 1)[1])
            line = self.process.stdout.readline().strip()
        return secrets

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
