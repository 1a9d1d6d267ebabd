# The demo player, run as a user runs it: a short playlist skimmed from the
# middle of each track, one track too short for the timer, the last one
# stopped by the plug-in. Exit codes are not looked at once a pass pattern is
# set, so the failures are patterns of their own.
add_test(NAME Demo.SkimsAPlaylist
  COMMAND quindle_player --tracks 100,4,50 --from-position 50 --timer 10 --speed 20)
set_tests_properties(Demo.SkimsAPlaylist PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "1 of 3 +0:50.0  plug-in jumps to 0:50.0.*sends Next.*2 of 3 +0:02.0  plug-in jumps to 0:02.0.*end of file.*3 of 3 +0:25.0  plug-in jumps to 0:25.0.*sends Stop after.*3 of 3 tracks started, 3 jumps, 1 Next, 1 Stop, 1 end of file"
  FAIL_REGULAR_EXPRESSION "NOT replaced|NOT put back|time limit|cannot")

# A timer finer than the demo's clock can show: the header says when the
# plug-in will move on instead, and the timeline agrees.
add_test(NAME Demo.SaysWhenTheClockMakesTheTimerCoarser
  COMMAND quindle_player --tracks 60 --timer 2 --speed 10)
set_tests_properties(Demo.SaysWhenTheClockMakesTheTimerCoarser PROPERTIES TIMEOUT 60
  PASS_REGULAR_EXPRESSION "Timer: +the plug-in looks once per real second, 10 s of play at x10: it moves on[^\n]*\n +after 10 s of play, not 2.*sends Stop after 1[0-9]\\.[0-9] s of play"
  FAIL_REGULAR_EXPRESSION "NOT replaced|NOT put back|time limit|cannot")
