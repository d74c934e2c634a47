#!/usr/bin/env python3
# Writes days.xls and days1904.xls beside this script: Excel 97-2003
# workbooks of one sheet "S1" whose first column holds numbers formatted as
# days, days with their time and times, as a spreadsheet program keeps them
# (an OLE2 compound file holding a BIFF8 "Workbook" stream). The rows are
# those of the table kSheetDays in WorkbookTest.cpp, in its order.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Cell formats (XF records) after the 15 style formats: 15 general,
# 16 a day (14), 17 a day and time (22), 18 a time (21), 19 "yyyy/m/d".
DAY, DAY_TIME, TIME, OWN = 16, 17, 18, 19

ROWS = [
    (46374, DAY),
    (46374.5, DAY),
    (46374 + 86399.999 / 86400, DAY),
    (46374.4375, DAY_TIME),
    (46374 + 86399.999 / 86400, DAY_TIME),
    (0.4375, TIME),
    (0.999999995, TIME),
    (46374, OWN),
    (1, DAY),
    (59, DAY),
    (60, DAY),
    (61, DAY),
    (73110, DAY),
    (73111, DAY),
    (46374, 15),
]
ROWS_1904 = [(1, DAY), (44912, DAY)]


def rec(kind, data):
    return struct.pack('<HH', kind, len(data)) + data


def xf(number_format, style=False):
    kind = 0xFFF5 if style else 0x0001
    used = 0 if style else 0x10
    return rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, number_format, kind, 0x20, 0, 0, used, 0, 0, 0x20C0))


def workbook_stream(rows, date1904):
    bof = struct.pack('<HHHHII', 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x06)
    out = rec(0x0809, bof) + rec(0x0042, struct.pack('<H', 1200)) + rec(0x0022, struct.pack('<H', int(date1904)))
    font = struct.pack('<HHHHHBBBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0, 5, 1) + 'Arial'.encode('utf-16-le')
    out += rec(0x0031, font) * 5
    code = 'yyyy/m/d'
    out += rec(0x041E, struct.pack('<HHB', 164, len(code), 1) + code.encode('utf-16-le'))
    out += xf(0, True) * 15 + xf(0) + xf(14) + xf(22) + xf(21) + xf(164)
    sheet_at = len(out)
    out += rec(0x0085, struct.pack('<IBBBB', 0, 0, 0, 2, 0) + b'S1')
    out += rec(0x000A, b'')
    out = out[:sheet_at + 4] + struct.pack('<I', len(out)) + out[sheet_at + 8:]
    sheet = rec(0x0809, struct.pack('<HHHHII', 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0x06))
    sheet += rec(0x0200, struct.pack('<IIHHH', 0, len(rows), 0, 1, 0))
    for r, (value, form) in enumerate(rows):
        sheet += rec(0x0203, struct.pack('<HHHd', r, 0, form, value))
    return out + sheet + rec(0x000A, b'')


def compound_file(stream):
    size = 512
    stream += b'\0' * (-len(stream) % size)
    if len(stream) < 4096:
        stream += b'\0' * (4096 - len(stream))
    sectors = len(stream) // size
    # Sector 0 the allocation table, 1 the directory, 2... the stream.
    fat = [0xFFFFFFFD, 0xFFFFFFFE] + [3 + i if i < sectors - 1 else 0xFFFFFFFE for i in range(sectors)]
    fat += [0xFFFFFFFF] * (128 - len(fat))

    def entry(name, kind, start, length, child):
        text = name.encode('utf-16-le') + b'\0\0'
        e = text.ljust(64, b'\0') + struct.pack('<HBB', len(text), kind, 1)
        e += struct.pack('<III', 0xFFFFFFFF, 0xFFFFFFFF, child) + b'\0' * 36
        return e + struct.pack('<III', start, length, 0)

    directory = entry('Root Entry', 5, 0xFFFFFFFE, 0, 1) + entry('Workbook', 2, 2, len(stream), 0xFFFFFFFF)
    directory = directory.ljust(size, b'\0')
    header = bytes.fromhex('D0CF11E0A1B11AE1') + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6)
    header += b'\0' * 6 + struct.pack('<9I', 0, 1, 1, 0, 0x1000, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack('<I', 0) + struct.pack('<108I', *([0xFFFFFFFF] * 108))
    return header + struct.pack('<128I', *fat) + directory + stream


for name, rows, date1904 in (('days.xls', ROWS, False), ('days1904.xls', ROWS_1904, True)):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(compound_file(workbook_stream(rows, date1904)))
