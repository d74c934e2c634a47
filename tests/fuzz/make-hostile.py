#!/usr/bin/env python3
"""Writes the hostile workbooks of hostile/ and the small valid ones of
seeds/xlsx/ again. Each hostile file holds one fault a reader once fell for;
WorkbookTest reads every one of them and expects its refusal, and the fuzz
targets start from the seeds (and replay hostile/ as regressions).
"""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def workbook(path, sheet_xml, strings=None):
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{NS}" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{NS}"><sheetData>'
        + sheet_xml + "</sheetData></worksheet>",
    }
    if strings is not None:
        parts["xl/sharedStrings.xml"] = f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{NS}">' + strings + "</sst>"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


def row(n, cells):
    return f'<row r="{n}">' + cells + "</row>"


def text(ref, t):
    return f'<c r="{ref}" t="inlineStr"><is><t>{t}</t></is></c>'


def rows_with(fault_row, fault, count=100):
    out = []
    for n in range(1, count + 1):
        out.append(row(n, text(f"A{n}", fault if n == fault_row else f"行{n}")))
    return "".join(out)


def main():
    h = os.path.join(HERE, "hostile")
    # A character XML does not allow, raw and as a reference, half-way down.
    workbook(os.path.join(h, "control-character.xlsx"), rows_with(50, "a\x01b"))
    workbook(os.path.join(h, "nul-reference.xlsx"), rows_with(50, "a&#0;b"))
    # Rows numbered backwards.
    workbook(os.path.join(h, "rows-backwards.xlsx"),
             "".join(row(n, text(f"A{n}", "x")) for n in list(range(1, 61)) + [10, 11]))
    # A row beyond the sheet's last.
    workbook(os.path.join(h, "row-beyond-last.xlsx"), row(1, text("A1", "x")) + row(1048577, text("A1048577", "y")))
    # One cell with a value in the last column of every row.
    workbook(os.path.join(h, "last-column-values.xlsx"),
             "".join(row(n, f'<c r="XFD{n}"><v>1</v></c>') for n in range(1, 2001)))
    # A cell reference that names no column.
    workbook(os.path.join(h, "bad-reference.xlsx"), row(1, '<c r="XFE1"><v>1</v></c>'))
    # The document ends in the middle of a row.
    workbook(os.path.join(h, "cut-short.xlsx"), row(1, text("A1", "x")) + '<row r="2"><c r="A2"><v>1')
    # A shared strings part that is no XML.
    workbook(os.path.join(h, "broken-strings.xlsx"), row(1, '<c r="A1" t="s"><v>0</v></c>'), "<si><t>a</t>")
    # Read whole, not refused: rows of one empty cell in the last column
    # (they widen nothing), and numbers no 64-bit integer holds.
    workbook(os.path.join(h, "last-column-empty.xlsx"),
             row(1, text("A1", "编号")) + "".join(f'<row><c r="XFD1"/></row>' for _ in range(20000)))
    workbook(os.path.join(h, "numbers-beyond.xlsx"),
             row(1, "".join(f'<c r="{c}1"><v>{v}</v></c>' for c, v in
                            zip("ABCDEF", ["NaN", "INF", "-1e300", "9.3e18", "9007199254740993", "42"]))))

    # Legacy workbooks: one cut short, one whose sectors are noise (and, kept
    # as found by scripts/fuzz, freexl-iconv-underflow.xls).
    xls = open(os.path.join(HERE, "seeds", "xls", "customers.xls"), "rb").read()
    open(os.path.join(h, "cut-short.xls"), "wb").write(xls[:3000])
    noise = bytearray(xls[:512]) + bytes((i * 7919 + 13) % 251 for i in range(4096))
    open(os.path.join(h, "noise.xls"), "wb").write(bytes(noise))

    s = os.path.join(HERE, "seeds", "xlsx")
    workbook(os.path.join(s, "shared.xlsx"),
             row(1, '<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>')
             + row(2, '<c r="A2" t="s"><v>2</v></c><c r="B2"><v>100.5</v></c>'),
             "<si><t>编号</t></si><si><t>期初应收</t></si><si><r><t>C</t></r><r><t>1</t></r><rPh><t>x</t></rPh></si>")
    workbook(os.path.join(s, "inline.xlsx"),
             row(1, text("A1", "编号") + text("C1", "电话")) + "<row>" + '<c t="inlineStr"><is><t>a</t></is></c>'
             + '<c><v>13800138000</v></c><c t="str"><v>x</v><f>1+1</f></c></row>' + row(5, '<c r="B5"><v>-3</v></c>'))


if __name__ == "__main__":
    main()
