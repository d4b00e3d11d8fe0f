# Merges solver_bench's native table (first file) and its Win32 table (second,
# may be empty) into one. A table row is a 34-column method name, then
# ns/solve, evals, vs LinExpT50, max error, mean error.
FNR == 1 { file++ }
{ sub(/\r$/, "") }
/^method / { in_table[file] = 1; next }
/^LinExpT50 \/ floor/ { in_table[file] = 0; summary[file] = $0; next }
/^without a half-time/ { nohalf[file] = $0; in_guard[file] = 0; next }
/^the FP guard per solve/ { in_guard[file] = 1; guard[file] = $0; next }
in_guard[file] { guard[file] = guard[file] "\n" $0; next }
/pairs with a half-time/ { pairs = $1; next }
in_table[file] && NF >= 6 {
  name = substr($0, 1, 34); sub(/ +$/, "", name)
  split(substr($0, 35), f, " ")
  if (file == 1) { order[++n] = name }
  ns[file, name] = f[1]; evals[file, name] = f[2]; ratio[file, name] = f[3]
  maxerr[file, name] = f[4]; meanerr[file, name] = f[5]
}
END {
  printf "\n%s pairs with a half-time; median ns/solve of the repetitions; errors against the closed form\n", pairs
  printf "%-34s %10s %8s %10s %8s %7s %10s %10s\n", "method", "native", "ratio", "Win32", "ratio", "evals", "max error", "mean error"
  for (i = 1; i <= n; i++) {
    m = order[i]
    w = ((2, m) in ns) ? ns[2, m] : "-"; wr = ((2, m) in ratio) ? ratio[2, m] : "-"
    printf "%-34s %10s %8s %10s %8s %7s %10s %10s\n", m, ns[1, m], ratio[1, m], w, wr, evals[1, m], maxerr[1, m], meanerr[1, m]
    if (((2, m) in evals) && (evals[2, m] != evals[1, m] || maxerr[2, m] != maxerr[1, m] || meanerr[2, m] != meanerr[1, m]))
      differ = differ "\n  " m ": evals " evals[2, m] ", max error " maxerr[2, m] ", mean error " meanerr[2, m]
  }
  print "ratio: ns/solve relative to LinExpT50 on the same build"
  if (differ != "") print "Win32 rows whose evals or errors differ from native:" differ
  print "native: " summary[1]; print "native: " nohalf[1]
  if (2 in summary) { print "Win32:  " summary[2]; print "Win32:  " nohalf[2] }
  print "native: " guard[1]
  if (2 in guard) print "Win32:  " guard[2]
}
