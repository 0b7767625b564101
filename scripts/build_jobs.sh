# shellcheck shell=bash
# The build jobs of a command, sourced by the commands that build: VX_JOBS,
# else the command's default, checked before anything is configured, built
# or started, so that a mistyped value stops the command at once rather
# than after minutes of work.
#   vx_build_jobs COMMAND DEFAULT    sets jobs; exits with status 2 when
#                                    VX_JOBS is no whole number from 1 to 9999
vx_build_jobs() {
  jobs=${VX_JOBS:-$2}
  if [[ ! $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
    echo "$1: VX_JOBS=${VX_JOBS} is not a number of build jobs (a whole number from 1 to 9999)" >&2
    exit 2
  fi
}
