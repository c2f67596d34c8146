"""Several files, folders, patterns and URIs as one table."""

import errno
import os

import numera
import pyarrow as pa
import pytest
from table_files import columns


def scanned(path, *arguments, **options):
    tables = [numera.to_arrow(numera.make_readable(table))
              for table in numera.scan(path, 65_536, *arguments, **options)]
    return pa.concat_tables(tables).to_pydict()


CALLS = pytest.mark.parametrize(
    "call", [lambda *names, **options: columns(numera.read(*names, **options)), scanned],
    ids=["read", "scan"])


@pytest.fixture
def folder(tmp_path):
    for name, text in {"a.csv": "n\n1\n", "b.csv": "n\n2\n", "more/c.csv": "n\n3\n",
                       "more/_hidden.csv": "n\n4\n"}.items():
        (tmp_path / name).parent.mkdir(exist_ok=True)
        (tmp_path / name).write_text(text)
    return tmp_path


@CALLS
def test_several_paths_of_each_kind_are_read_in_their_order(folder, call):
    paths = [folder / "b.csv", str(folder / "more"), os.fsencode(folder / "a.csv")]
    assert call(paths) == {"n": [2, 3, 1]}
    assert call(tuple(paths)) == {"n": [2, 3, 1]}
    assert call(iter(paths)) == {"n": [2, 3, 1]}


@CALLS
def test_all_files_of_a_folder_are_read_but_for_hidden_ones(folder, call):
    assert call(folder) == {"n": [1, 2, 3]}


@CALLS
@pytest.mark.parametrize("pattern, expected", [
    ("*.csv", [1, 2]), ("?.csv", [1, 2]), ("m*", [3]), ("*/*.csv", [3]),
])
def test_the_files_of_a_pattern_are_read(folder, call, pattern, expected):
    assert call(folder / pattern) == {"n": expected}


@CALLS
def test_a_uri_is_read(folder, call):
    assert call(f"file://{folder}/more") == {"n": [3]}
    assert call([f"file://{folder}/b.csv".encode(), folder / "a.csv"]) == {"n": [2, 1]}


@CALLS
def test_the_names_of_folders_are_columns(tmp_path, call):
    for year, place in [(2023, "there"), (2024, "here")]:
        folder = tmp_path / f"year={year}" / f"place={place}"
        folder.mkdir(parents=True)
        (folder / "rows.csv").write_text(f"n\n{year - 2000}\n")
    expected = {"n": [23, 24], "year": [2023, 2024], "place": ["there", "here"]}
    assert call(tmp_path) == expected
    assert call(tmp_path, columns=["place", "n"]) == {"place": ["there", "here"], "n": [23, 24]}


@CALLS
def test_a_file_without_a_column_gives_nulls(tmp_path, call):
    (tmp_path / "1.csv").write_text("a,b\n1,x\n")
    (tmp_path / "2.csv").write_text("c,a\n2.5,2\n")
    assert call(tmp_path) == {"a": [1, 2], "b": ["x", None], "c": [None, 2.5]}


def test_the_tables_of_a_scan_go_over_the_ends_of_files(folder):
    assert [columns(table)["n"] for table in numera.scan(folder, 2)] == [[1, 2], [3]]


OPENED = pytest.mark.parametrize("call", [numera.read, numera.scan])


@OPENED
def test_columns_that_several_files_do_not_have_are_named(folder, call):
    with pytest.raises(KeyError) as caught:
        call([folder / "a.csv", folder / "b.csv"], columns=["m"])
    a, b = str(folder / "a.csv"), str(folder / "b.csv")
    assert caught.value.args == (
        f"columns: found no 'm' in {a!r}, {b!r}, expected some of 'n'.",)


@OPENED
def test_files_that_cannot_be_joined_are_refused_with_the_name_of_one(folder, call):
    (folder / "b.csv").write_text("n\nx\n")
    reason = f"{folder}/b.csv: column 'n': found type string, and int64 in the files before it"
    with pytest.raises(pa.ArrowInvalid) as caught:
        call([folder / "a.csv", folder / "b.csv"])
    assert str(caught.value) == reason
    with pytest.raises(pa.ArrowInvalid) as caught:
        call(folder)
    assert str(caught.value) == f"{str(folder)!r}: {reason}"


@OPENED
def test_a_missing_file_of_several_is_the_file_of_the_error(folder, call):
    with pytest.raises(FileNotFoundError) as caught:
        call([folder / "a.csv", folder / "missing.csv"])
    missing = str(folder / "missing.csv")
    assert str(caught.value) == f"[Errno 2] No such file or directory: {missing!r}"
    assert (caught.value.errno, caught.value.filename) == (errno.ENOENT, missing)


@OPENED
def test_a_file_of_a_folder_that_cannot_be_read_is_named(folder, call):
    (folder / "more" / "d.csv").symlink_to("/proc/self/mem")
    with pytest.raises(OSError) as caught:
        call(folder)
    assert caught.value.errno == errno.EIO
    assert caught.value.strerror.startswith(f"{str(folder)!r}: {folder}/more/d.csv: ")


@OPENED
@pytest.mark.parametrize("name, reason", [
    ("empty", "it is a folder without files"), ("x*.csv", "no file matches it"),
])
def test_paths_that_lead_to_no_file_are_refused(folder, call, name, reason):
    (folder / "empty").mkdir()
    with pytest.raises(OSError) as caught:
        call(folder / name)
    assert str(caught.value) == f"{str(folder / name)!r}: {reason}"


@OPENED
def test_no_path_is_refused(call):
    with pytest.raises(ValueError, match="^no file is named$"):
        call([])


@OPENED
def test_what_is_no_path_is_refused(call):
    with pytest.raises(TypeError, match="^path: found int, expected a path or a list of paths.$"):
        call(1)
    with pytest.raises(TypeError, match="^expected str, bytes or os.PathLike object, not int$"):
        call([1])


@OPENED
def test_the_password_of_a_uri_is_not_in_messages(call):
    with pytest.raises(OSError) as caught:
        call("mock://user:secret@host/rows.csv")
    assert str(caught.value) == "'mock://host/rows.csv': there is no such file"
    with pytest.raises(OSError) as caught:
        call(["mock://user:secret@host/rows.csv", "mock://user:secret@host/more.csv"])
    assert str(caught.value) == "mock://host/rows.csv: there is no such file"
