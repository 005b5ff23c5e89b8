"""A spectrum file that gives no spectrum is told the same way by korva-classify, korva-type and
korva.read_spectrum: the same reason after the file's name; and a standards list that cannot be
read, by korva.Standards, in the same words."""
import os
import subprocess

import pytest

import korva

NOT_READ = "cannot be read: "
NO_DATA = "holds no spectrum: no line begins with two numbers"


def _sparse_text(path):
    """A text one byte longer than a text spectrum is read, without writing its bytes."""
    with open(path, "wb") as made:
        made.truncate((128 << 20) + 1)

# (name, how it is made in the folder, the reason, whether the commands can be given it: they
# take a folder for the spectra in it).
CASES = [
    ("missing.txt", lambda path: None, NOT_READ + "no such file or directory", True),
    ("fifo.txt", os.mkfifo, NOT_READ + "it is not a regular file", True),
    ("folder", os.mkdir, NOT_READ + "it is not a regular file", False),
    ("empty.txt", lambda path: path.write_bytes(b""), NO_DATA, True),
    ("damaged.fits",
     lambda path: path.write_bytes(b"SIMPLE  =                    T".ljust(80)),
     NOT_READ + "the file is truncated", True),
    ("huge.txt", _sparse_text,
     NOT_READ + "the text is longer than 128 MB, the most of a text spectrum that is read", True),
    ("prose.txt", lambda path: path.write_text("# a note\nsome prose, 4000 1\n"), NO_DATA, True),
]


def _said(done, program):
    """What a run said of each input, by the input's name."""
    said = {}
    for line in done.stderr.decode().splitlines():
        name, _, reason = line[len(program + ": "):].partition(": ")
        said[name] = reason
    return said


@pytest.fixture
def bad_inputs(tmp_path):
    for name, make, _, _ in CASES:
        make(tmp_path / name)
    return tmp_path


def test_every_front_end_gives_the_same_reason(bad_inputs, demo, classify_binary, type_binary):
    names = [name for name, _, _, by_commands in CASES if by_commands]
    runs = {
        "korva-classify": [classify_binary, "--standards-dir", str(demo / "standards"),
                           "--standards-list", str(demo / "stan.rec"), "--out", "out", *names],
        "korva-type": [type_binary, *names],
    }
    said = {}
    for program, command in runs.items():
        done = subprocess.run(command, cwd=bad_inputs, capture_output=True, check=False)
        assert done.returncode == 1, done.stderr
        said[program] = _said(done, program)
    for name, _, reason, by_commands in CASES:
        path = bad_inputs / name
        with pytest.raises(korva.SpectrumError) as raised:
            korva.read_spectrum(path)
        assert str(raised.value) == "%s: %s" % (path, reason), name
        if by_commands:
            assert said["korva-classify"][name] == reason, name
            assert said["korva-type"][name] == reason, name


def test_a_standards_list_that_cannot_be_read_is_told_in_the_same_words(bad_inputs, demo):
    for name, _, reason, _ in CASES[:3]:
        path = bad_inputs / name
        with pytest.raises(korva.ClassifyError) as raised:
            korva.Standards(path, demo / "standards")
        assert str(raised.value) == "the standards list %s: %s" % (path, reason), name
