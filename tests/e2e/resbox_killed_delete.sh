#!/usr/bin/env bash
# RESBOX /D killed with SIGKILL at 200 moments spread over its run, on a resource file whose
# name (250 characters, reached through the link S.RES) leaves no room for the usual name of
# the hidden copy: after every kill the file is the old one or the new one, never damaged.
set -euo pipefail
resbox="${PXR_BUILD_DIR:?}/RESBOX"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir d
long="d/$(printf 'L%.0s' $(seq 246)).RES"
ln -s "$long" S.RES

perl - "$resbox" "$long" <<'PERL'
use strict;
use warnings;
use POSIX ":sys_wait_h";
use Time::HiRes qw(time sleep);

my ($resbox, $long) = @ARGV;
my $KILLS = 200;

# 40 resources of 50,000 bytes: deleting the first one moves every byte after it.
my $old = "VRAXRSRC" . "killed delete" . ("\0" x (65 - 13)) . pack("v", 40);
for my $i (0 .. 39) {
    $old .= "TEXT" . pack("V v", $i, 50000) . (chr(65 + $i % 26) x 50000);
}

sub put { my ($path, $bytes) = @_; open(my $f, ">:raw", $path) or die "$path: $!"; print $f $bytes; close $f; }
sub get { my ($path) = @_; open(my $f, "<:raw", $path) or return ""; local $/; my $b = <$f>; close $f; return $b // ""; }
sub clean { opendir(my $d, "d") or die; unlink map { "d/$_" } grep { /^\./ && $_ ne "." && $_ ne ".." } readdir $d; }

# Runs the delete; with a delay, kills it after that many seconds. Returns its run time.
sub delete_run {
    my ($delay) = @_;
    put($long, $old);
    clean();
    my $start = time;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
        open(STDOUT, ">", "/dev/null");
        exec($resbox, "S", "/D", "/TTEXT", "/N0") or POSIX::_exit(127);
    }
    if (defined $delay) {
        sleep($delay);
        kill("KILL", $pid);
    }
    waitpid($pid, 0);
    return time - $start;
}

my @times = sort { $a <=> $b } map { delete_run(undef) } 1 .. 3;
my $new = get($long);
die "the delete did not change the file\n" if $new eq $old;
die "the delete did not leave 39 resources\n" if length($new) != length($old) - 50010;
my $span = $times[1] * 1.2;

my ($before, $after, $damaged) = (0, 0, 0);
for my $i (0 .. $KILLS - 1) {
    delete_run($span * ($i + 0.5) / $KILLS);
    my $now = get($long);
    if ($now eq $old) { $before++ } elsif ($now eq $new) { $after++ } else { $damaged++ }
}
printf "kills over %.0f ms: %d left the old file, %d the new one, %d a damaged one\n",
    $span * 1000, $before, $after, $damaged;
exit($damaged == 0 ? 0 : 1);
PERL
echo "resbox_killed_delete: ok"
