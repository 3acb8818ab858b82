"""Reads a CSV file that the table view exported with Python's csv module and compares its
records with the expected cells (first line: the separator; then one JSON list per record)."""
import csv
import io
import json
import sys


def main(csv_path, expected_path):
    with open(expected_path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    separator = lines[0]
    expected = [json.loads(line) for line in lines[1:] if line]
    raw = open(csv_path, "rb").read()
    text = raw[2:].decode("utf-16-le") if raw.startswith(b"\xff\xfe") else raw.decode("cp1252")
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter=separator, strict=True))
    if records != expected:
        print("read:    ", records)
        print("expected:", expected)
        return 1
    print("%d records as expected" % len(records))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
