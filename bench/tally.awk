# The status program's per-conference tally as a plain awk program, both
# directions in one read: the yardstick of `make bench`.
#
#   awk -v today=MM-DD-YY -f bench/tally.awk LOG
#
# Counts what the status program's two passes count: from the line after the
# log's first dated line on, every line with "Area " at the text column is
# read by the import form (name, " ... ", count, " message") and by the
# export form (name, ":", one character, count, " message"); the count is
# added to the conference's month total and, when the last dated line at or
# before it carries `today`, to its today total. Names are cut to 24
# characters, counts to 8, and a count that is no signed 32-bit whole number
# is 0. Prints one line per conference and direction, then the totals the
# bulletins show:
#
#   import GENERAL 1234 56
#   total import month 1655335 today 60800 active 1221
#
# What the benchmark's logs never hold is left out: a month turn, a table of
# more than 1501 names, a Ctrl-Z.
BEGIN {
  FS = "\n"  # no field splitting: only the whole line is read
  column = 0
  started = 0
}

# A count text read as the status program reads it: leading blanks, an
# optional sign, digits, nothing else, within 32 bits.
function count_value(text) {
  sub(/^ +/, "", text)
  if (text !~ /^[-+]?[0-9]+$/)
    return 0
  if (text + 0 > 2147483647 || text + 0 < -2147483648)
    return 0
  return text + 0
}

# Tallies the count text `after` the separator for `name` in `direction`.
function tally(direction, name, after,    end, key, count) {
  end = index(substr(after, 2), " message")
  count = end ? count_value(substr(after, 1, end > 8 ? 8 : end)) : 0
  key = direction SUBSEP substr(name, 1, 24)
  month[key] += count
  if (date == today)
    day[key] += count
}

{
  line = substr($0, 1, 200)
  sub(/\r$/, "", line)
  dated = substr(line, 3, 1) == "-" && substr(line, 6, 1) == "-"
  if (!started) {
    if (!dated)
      next
    # The text column: the column after the first space at or after
    # column 10 of the first dated line, whose own text is not read.
    started = 1
    date = substr(line, 1, 8)
    space = index(substr(line, 10), " ")
    column = space ? 10 + space : 0
    next
  }
  if (dated)
    date = substr(line, 1, 8)
  if (column == 0 || substr(line, column, 5) != "Area ")
    next
  rest = substr(line, column + 5)
  # The name ends at the first separator that leaves it one character.
  at = index(substr(rest, 2), " ... ")
  if (at)
    tally("import", substr(rest, 1, at), substr(rest, at + 6))
  at = index(substr(rest, 2), ":")
  if (at)
    tally("export", substr(rest, 1, at), substr(rest, at + 3))
}

END {
  for (key in month) {
    split(key, part, SUBSEP)
    direction = part[1]
    print direction, part[2], month[key], day[key] + 0
    month_total[direction] += month[key]
    if (day[key] > 0) {
      today_total[direction] += day[key]
      active[direction]++
    }
  }
  for (d = 1; d <= 2; d++) {
    direction = d == 1 ? "import" : "export"
    printf "total %s month %d today %d active %d\n", direction, month_total[direction],
      today_total[direction], active[direction]
  }
}
