# Sourced by the driver's benchmark scripts (run.sh, query_run.sh,
# instructions.sh): a server of their own with the benchmark settings,
# stopped on every way out, its client, and the interleaved rounds of their
# measures.
#   bench_server_start NAME CLEANUP   NAME prefixes the messages; CLEANUP is
#                                     run on exit after the server stops
#   bench_rounds ROUNDS               every measure of the array "measures"
#                                     by the caller's run_measure, ROUNDS
#                                     times, the order rotated by one place
#                                     per round
#   bench_client [ARGS...]            the test account's client on the
#                                     server, in its database, rows as bare
#                                     tab-separated lines
# Needs $root. Sets server_dir and exports the server's assignments; exits
# 77 where there is no MariaDB server (with CI set, 1).
server_dir=
stop_server() {
  if [[ -n $server_dir ]]; then "$root/scripts/mariadb" stop "$server_dir" || true; server_dir=; fi
}

bench_server_start() {
  local name=$1 status=0 env_text
  # shellcheck disable=SC2064 # the cleanup is fixed when the trap is set
  trap "stop_server; $2" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  env_text=$("$root/scripts/mariadb" start --character-set-server=utf8mb4 --innodb-buffer-pool-size=1G \
    --innodb-flush-log-at-trx-commit=2) || status=$?
  if ((status != 0)); then
    if ((status == 77)) && [[ -z ${CI:-} ]]; then echo "$name: no MariaDB server here; skipped"; exit 77; fi
    echo "$name: the server did not start" >&2
    exit 1
  fi
  eval "$env_text"
  server_dir=$VX_MARIADB_DIR
  export VX_MARIADB_SOCKET VX_MARIADB_USER VX_MARIADB_PASSWORD VX_MARIADB_DATABASE LC_ALL=C.UTF-8
}

bench_client() {
  MYSQL_PWD=$VX_MARIADB_PASSWORD mariadb --no-defaults --default-character-set=utf8mb4 --protocol=socket \
    --socket="$VX_MARIADB_SOCKET" --user="$VX_MARIADB_USER" -N -B "$VX_MARIADB_DATABASE" "$@"
}

bench_rounds() {
  local r i m
  local -a order
  for ((r = 0; r < $1; r++)); do
    order=()
    for ((i = 0; i < ${#measures[@]}; i++)); do order+=("${measures[(i + r) % ${#measures[@]}]}"); done
    echo "round $((r + 1)): ${order[*]}"
    for m in "${order[@]}"; do run_measure "$m"; done
  done
}
