# Helpers of the start-up end-to-end tests: the shared tmux helpers.
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
