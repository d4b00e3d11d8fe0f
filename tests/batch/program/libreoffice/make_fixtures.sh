#!/usr/bin/env bash
# Makes the tables LibreOffice Calc saves as CSV, from one small lab sheet:
# make_fixtures.sh [OUTPUT_DIR]. The sheet (ID, kappa, tempt, notes) has notes
# with commas, quotes and a line break, a tempt formatted #,##0, a kappa
# formatted as a percentage, an empty cell, a text, a number of 17 digits
# and an empty row. It is written once with an English and once with a German
# locale, and saved as Calc saves CSV by default (cell content as shown):
# comma-separated in English, semicolon-separated in German, and tab-separated
# in both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sheet() {  # sheet LANGUAGE COUNTRY: the lab sheet as a flat ODF spreadsheet
  cat <<XML
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:styles>
  <style:default-style style:family="table-cell">
   <style:text-properties fo:language="$1" fo:country="$2"/>
  </style:default-style>
  <number:number-style style:name="N3" number:language="$1" number:country="$2">
   <number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/>
  </number:number-style>
  <number:percentage-style style:name="N10" number:language="$1" number:country="$2">
   <number:number number:decimal-places="0" number:min-integer-digits="1"/>
   <number:text>%</number:text>
  </number:percentage-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="thousands" style:family="table-cell" style:data-style-name="N3"/>
  <style:style style:name="percent" style:family="table-cell" style:data-style-name="N10"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="lab">
  <table:table-row><table:table-cell office:value-type="string"><text:p>ID</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>kappa</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>tempt</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>notes</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-001</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"/><table:table-cell office:value-type="float" office:value="10"/><table:table-cell office:value-type="string"><text:p>first run, fitted</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-002</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="0.5"/><table:table-cell office:value-type="float" office:value="2.5"/><table:table-cell office:value-type="string"><text:p>the "slow" one</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-003</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1500"/><table:table-cell office:value-type="float" office:value="1"/><table:table-cell office:value-type="string"><text:p>two</text:p><text:p>lines; and a tab	here</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-004</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="2"/><table:table-cell table:style-name="thousands" office:value-type="float" office:value="2500"/><table:table-cell office:value-type="string"><text:p>tempt formatted #,##0</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-005</text:p></table:table-cell><table:table-cell table:style-name="percent" office:value-type="percentage" office:value="0.25"/><table:table-cell office:value-type="float" office:value="3"/><table:table-cell office:value-type="string"><text:p>kappa as a percentage</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell table:number-columns-repeated="4"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-006</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="float" office:value="3"/><table:table-cell office:value-type="string"><text:p>kappa missing</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-007</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>n/a</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1"/><table:table-cell/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>S-008</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="0.12345678901234568"/><table:table-cell office:value-type="float" office:value="1234.5678901234567"/><table:table-cell office:value-type="string"><text:p>17 digits in the sheet</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
XML
}

save() {  # save LANGUAGE COUNTRY SEPARATOR_CODE NAME: the sheet saved by Calc
  sheet "$1" "$2" >"$work/lab.fods"
  # A profile of its own whose locale is the sheet's, as a user's in that
  # country: it sets the decimal and thousands separators Calc writes.
  local profile=$work/profile-$1
  mkdir -p "$profile/user"
  cat >"$profile/user/registrymodifications.xcu" <<XCU
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>$1-$2</value></prop></item>
</oor:items>
XCU
  # Filter options: separator, quote ("), UTF-8, from line 1.
  soffice --headless -env:UserInstallation="file://$profile" \
    --convert-to "csv:Text - txt - csv (StarCalc):$3,34,76,1" --outdir "$work" "$work/lab.fods" >/dev/null 2>&1
  mv "$work/lab.csv" "$out/$4"
}

save en US 44 lab_en_comma.csv
save de DE 59 lab_de_semicolon.csv
save en US 9 lab_en_tab.txt
save de DE 9 lab_de_tab.txt
