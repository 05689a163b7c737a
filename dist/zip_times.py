#!/usr/bin/env python3
"""Gives every entry of the release zip the commit's time: zip_times.py ZIP SECONDS.

A zip entry's own date and time fields (DOS time) hold a local time with no
zone, which a reader shows as it stands. They get the commit's time as a
clock in Moscow shows it (UTC+3 all year since October 2014), the time the
Russian-speaking users of the program read there. Each entry also gets the
extended timestamp field (0x5455) with the commit's time in UTC, seconds
since 1970, in its local and its central header; readers that know the
field show that time in their own zone instead.

The zip is the one Info-ZIP's zip -X -D wrote: entries one after another
from the start, no extra fields, no data descriptors, no comment, no zip64.
Anything else is refused rather than half rewritten.
"""
import struct
import sys
import time

MOSCOW_OFFSET = 3 * 3600
EXTENDED_TIMESTAMP = 0x5455
MODIFICATION_TIME = 0x01  # the field's flags: it holds the modification time alone
DATA_DESCRIPTOR_FLAG = 0x0008


class Record:
    """A fixed-size zip record: its signature, layout and field names."""

    def __init__(self, signature, layout, fields):
        self.signature, self.layout, self.fields = signature, struct.Struct(layout), fields.split()
        self.size = self.layout.size

    def read(self, data, at):
        values = dict(zip(self.fields, self.layout.unpack_from(data, at)))
        return values if values["signature"] == self.signature else None

    def write(self, values):
        return self.layout.pack(*(values[field] for field in self.fields))


LOCAL = Record(0x04034B50, "<IHHHHHIIIHH",
               "signature needed flags method time date crc compressed size name_length extra_length")
CENTRAL = Record(0x02014B50, "<IHHHHHHIIIHHHHHII",
                 "signature made_by needed flags method time date crc compressed size"
                 " name_length extra_length comment_length disk internal external local_at")
END = Record(0x06054B50, "<IHHHHIIH",
             "signature disk central_disk on_disk entries central_size central_at comment_length")


def fail(text):
    sys.exit("zip_times: " + text)


def dos_time(seconds):
    clock = time.gmtime(seconds + MOSCOW_OFFSET)
    if clock.tm_year < 1980:
        fail("a DOS time cannot hold a year before 1980")
    date = (clock.tm_year - 1980) << 9 | clock.tm_mon << 5 | clock.tm_mday
    of_day = clock.tm_hour << 11 | clock.tm_min << 5 | clock.tm_sec // 2
    return of_day, date


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: zip_times.py ZIP SECONDS")
    path, seconds = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = f.read()

    end = END.read(data, len(data) - END.size)
    if (end is None or end["comment_length"] or end["disk"] or end["central_disk"]
            or end["on_disk"] != end["entries"]):
        fail("%s does not end with a plain end of central directory" % path)
    if end["central_at"] + end["central_size"] != len(data) - END.size:
        fail("%s holds something between its central directory and its end" % path)

    of_day, date = dos_time(seconds)
    stamp = struct.pack("<HHBi", EXTENDED_TIMESTAMP, 5, MODIFICATION_TIME, seconds)
    entries, directory = [], []
    next_local, written, at = 0, 0, end["central_at"]
    for index in range(end["entries"]):
        central = CENTRAL.read(data, at)
        if central is None or central["extra_length"] or central["local_at"] != next_local:
            fail("entry %d of the central directory is not a plain one in order" % index)
        name_at = at + CENTRAL.size
        name = data[name_at:name_at + central["name_length"]]
        comment = data[name_at + len(name):name_at + len(name) + central["comment_length"]]
        local = LOCAL.read(data, next_local)
        if (local is None or local["extra_length"] or local["flags"] & DATA_DESCRIPTOR_FLAG
                or data[next_local + LOCAL.size:next_local + LOCAL.size + len(name)] != name):
            fail("the local header of entry %d is not a plain one" % index)
        body_at = next_local + LOCAL.size + len(name)
        body = data[body_at:body_at + local["compressed"]]

        local.update(time=of_day, date=date, extra_length=len(stamp))
        entries.append(LOCAL.write(local) + name + stamp + body)
        central.update(time=of_day, date=date, extra_length=len(stamp), local_at=written)
        directory.append(CENTRAL.write(central) + name + stamp + comment)

        next_local = body_at + len(body)
        written += len(entries[-1])
        at = name_at + len(name) + len(comment)
    if next_local != end["central_at"]:
        fail("%s holds something between its entries and its central directory" % path)

    directory = b"".join(directory)
    end.update(central_size=len(directory), central_at=written)
    with open(path, "wb") as f:
        f.write(b"".join(entries) + directory + END.write(end))


if __name__ == "__main__":
    main()
