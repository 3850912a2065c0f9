"""The source fetcher's checks before anything it downloads is used: a stale
or another suite's signed release refused, no download read past its size,
no name from an index leading out of its folder."""
import datetime
import importlib.machinery
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("fetcher", os.path.join(HERE, "..", "..", "scripts", "fetch-debian-source"))
module = importlib.util.spec_from_loader("fetcher", loader)
fetcher = importlib.util.module_from_spec(module)
loader.exec_module(fetcher)

NOW = datetime.datetime(2026, 12, 20, 12, 0, tzinfo=datetime.timezone.utc)


def release(suite="bookworm", codename="bookworm", date="Sat, 19 Dec 2026 09:00:00 UTC",
            valid_until="Sat, 26 Dec 2026 09:00:00 UTC"):
    lines = [f"Origin: Debian", f"Suite: {suite}", f"Codename: {codename}", f"Date: {date}"]
    if valid_until:
        lines.append(f"Valid-Until: {valid_until}")
    return "\n".join(lines) + "\nSHA256:\n"


class ReleaseTest(unittest.TestCase):
    def test_a_fresh_release_of_the_suite_is_taken(self):
        self.assertIsNone(fetcher.release_problem(release(), "bookworm", NOW))
        self.assertIsNone(fetcher.release_problem(release(suite="stable"), "stable", NOW))
        self.assertIsNone(fetcher.release_problem(release(valid_until=None), "bookworm", NOW))

    def test_a_stale_release_is_refused(self):
        problem = fetcher.release_problem(release(valid_until="Mon, 01 Jan 2024 00:00:00 UTC"), "bookworm", NOW)
        self.assertIn("expired", problem)

    def test_a_release_of_another_suite_is_refused(self):
        problem = fetcher.release_problem(release(suite="oldstable", codename="bullseye"), "bookworm", NOW)
        self.assertIn("not bookworm", problem)

    def test_a_release_from_the_future_or_without_dates_is_refused(self):
        self.assertIn("ahead", fetcher.release_problem(release(date="Fri, 01 Jan 2027 00:00:00 UTC"), "bookworm", NOW))
        self.assertIn("dates", fetcher.release_problem(release(date="soon"), "bookworm", NOW))


class NamesAndSizesTest(unittest.TestCase):
    def test_only_plain_names_stay_inside_the_folder(self):
        for name in ["libspng_0.7.3.orig.tar.gz", "libspng_0.7.3-3.dsc"]:
            self.assertTrue(fetcher.plain_name(name), name)
        for name in ["", ".", "..", "../evil", "/etc/passwd", "a/b", "a\\b", "a\0b"]:
            self.assertFalse(fetcher.plain_name(name), name)
        self.assertTrue(fetcher.plain_path("pool/main/libs/libspng"))
        for path in ["/pool", "pool/../../etc", "pool//x", ""]:
            self.assertFalse(fetcher.plain_path(path), path)

    def test_a_download_is_never_read_past_its_size(self):
        with tempfile.NamedTemporaryFile() as file:
            file.write(b"x" * 100)
            file.flush()
            self.assertEqual(fetcher.download("file://" + file.name, 100), b"x" * 100)
            with self.assertRaises(OSError):
                fetcher.download("file://" + file.name, 99)


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=1))
