# Passes CTest's output through and ends it with CTest's summary. Tests that did not run are
# counted instead of listed: the Firebird tests (skipped without a Firebird server) in one line,
# any other in one line each. With -v withFirebird=1 a server ran, and a Firebird test that was
# skipped all the same is named like any other.
/^The following tests did not run:/ { skipping = 1; next }
skipping && /^[[:space:]]+[0-9]+ - / {
  name = $3
  if (withFirebird != 1 && name ~ /^firebird\.|Firebird/) firebird++
  else others[++otherCount] = name
  next
}
{ skipping = 0 }
/tests passed, .* tests failed out of/ { inSummary = 1 }
inSummary { summary = summary $0 "\n"; next }
{ print }
END {
  if (firebird > 0)
    printf "%d Firebird tests skipped: no Firebird server (RQM_WITH_FIREBIRD=1 bash scripts/test.sh runs them)\n", firebird
  for (i = 1; i <= otherCount; i++)
    printf "skipped: %s (ctest --preset default -R '%s' --output-on-failure says why)\n", others[i], others[i]
  printf "%s", summary
}
