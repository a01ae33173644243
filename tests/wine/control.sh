# Sourced by the wine scripts that drive a Windows build through its test control channel. The program
# writes "<port> <token>" to the file KOVRA_TEST_CONTROL names; a client sends the token, then one JSON
# request per line, and reads one answer line per request.
#   control <file> <request json>...   prints the answer lines; fails when an answer does not come
#   control_result <file> <request>    prints the "result" of one answer; fails on ok:false
#   wait_control <file> [seconds]      waits for the file to be written

wait_control() {
  local file="$1" limit="${2:-60}"
  for _ in $(seq 1 $((limit * 10))); do
    [ -s "$file" ] && return 0
    sleep 0.1
  done
  return 1
}

control() {
  local file="$1" port token req line
  shift
  read -r port token < <(tr -d '\r' <"$file")
  exec {fd}<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf '%s\n' "$token" >&"$fd"
  for req in "$@"; do
    printf '%s\n' "$req" >&"$fd"
    IFS= read -r -t 30 line <&"$fd" || { exec {fd}>&-; return 1; }
    printf '%s\n' "$line"
  done
  exec {fd}>&-
}

control_result() {
  local answer
  answer="$(control "$1" "$2")" || return 1
  [ "$(jq -r .ok <<<"$answer")" = true ] || { echo "control error: $answer" >&2; return 1; }
  jq -c .result <<<"$answer"
}
