# Shared by ./test and ./run.
PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libgtk-3-dev libopenal-dev libvorbis-dev libstb-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic xvfb xauth xdotool
  libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev imagemagick ccache openbox
  clang-16 libclang-rt-16-dev python3)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir=$1; shift
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Runs a command on the current display, or under a private Xvfb when there is none.
with_display() {
  export LIBGL_ALWAYS_SOFTWARE=1
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
  fi
}

# report_failures DIR: the tests that failed in DIR's last ctest run, each with the end of its
# output. CI shows only the end of ./test's output, far below the first suite's own report.
report_failures() {
  python3 - "$1/Testing/Temporary/LastTest.log" "$1/Testing/Temporary/LastTestsFailed.log" <<'PY'
import re, sys
try:
    failed = [l.split(':', 1)[1].strip() for l in open(sys.argv[2]) if ':' in l]
    log = open(sys.argv[1], errors='replace').read().splitlines()
except OSError:
    sys.exit(0)
sections, name = {}, None
for line in log:
    m = re.match(r'\d+/\d+ Testing: (.*)$', line)
    if m:
        name = m.group(1)
        sections[name] = []
    elif name:
        sections[name].append(line)
for name in failed:
    print(f'==== failed: {name}')
    print('\n'.join(sections.get(name, ['(no output recorded)'])[-60:]))
PY
}
