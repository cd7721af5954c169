# Playback test media: tiny lavfi clips made with the ffmpeg command line at build time, and the
# NIMBRAL_TEST_MEDIA_DIR definition that points the engine's and the controller's tests at them. Include this
# file from the top-level CMakeLists.txt; it attaches itself to those test programs once every target exists.
find_program(NIMBRAL_FFMPEG ffmpeg REQUIRED)

set(NIMBRAL_TEST_MEDIA_DIR "${CMAKE_BINARY_DIR}/test-media")
set(nimbral_test_stream "${NIMBRAL_TEST_MEDIA_DIR}/bars_h264_aac.ts")

# 4 s of 320x180 SMPTE colour bars (H.264, one key frame per second) and a 440 Hz mono tone (AAC).
add_custom_command(
  OUTPUT "${nimbral_test_stream}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${NIMBRAL_TEST_MEDIA_DIR}"
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "smptebars=size=320x180:rate=25:duration=4"
          -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=4"
          -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p
          -c:a aac -b:a 64k -ac 1 -shortest -f mpegts "${nimbral_test_stream}"
  COMMENT "Generating playback test media"
  VERBATIM)
# 2 s of the tone alone: a stream whose player never reports a picture size.
set(nimbral_test_audio_stream "${NIMBRAL_TEST_MEDIA_DIR}/tone_aac.ts")
add_custom_command(
  OUTPUT "${nimbral_test_audio_stream}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${NIMBRAL_TEST_MEDIA_DIR}"
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2"
          -c:a aac -b:a 64k -ac 1 -f mpegts "${nimbral_test_audio_stream}"
  COMMENT "Generating audio-only playback test media"
  VERBATIM)
# A 10 s movie in Matroska: the colour bars, two tones (English, then French) and the one cue twice as
# subtitles (German, then English flagged default, so libmpv shows the second subtitle track of its own accord).
set(nimbral_test_subtitled_movie "${NIMBRAL_TEST_MEDIA_DIR}/bars_default_subtitle.mkv")
set(nimbral_test_cue "${CMAKE_CURRENT_LIST_DIR}/cue.srt")
add_custom_command(
  OUTPUT "${nimbral_test_subtitled_movie}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${NIMBRAL_TEST_MEDIA_DIR}"
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "smptebars=size=320x180:rate=25:duration=10"
          -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10"
          -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=10" -i "${nimbral_test_cue}"
          -map 0:v -map 1:a -map 2:a -map 3:s -map 3:s
          -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k -ac 1 -c:s srt
          -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre
          -metadata:s:s:0 language=ger -metadata:s:s:1 language=eng
          -disposition:s:0 0 -disposition:s:1 default -f matroska "${nimbral_test_subtitled_movie}"
  DEPENDS "${nimbral_test_cue}"
  COMMENT "Generating subtitled playback test media"
  VERBATIM)
# Sources ffmpeg cannot make from text: an image subtitle (PGS) and cues of 1,000,000 characters.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(nimbral_subtitle_sources_dir "${NIMBRAL_TEST_MEDIA_DIR}/subtitle-sources")
set(nimbral_subtitle_sources_script "${CMAKE_CURRENT_LIST_DIR}/subtitle_sources.py")
set(nimbral_subtitle_box "${nimbral_subtitle_sources_dir}/box.sup")
set(nimbral_long_cues "${nimbral_subtitle_sources_dir}/long_cue.srt" "${nimbral_subtitle_sources_dir}/long_cue_bytes.srt"
                      "${nimbral_subtitle_sources_dir}/long_cue.ass")
add_custom_command(
  OUTPUT "${nimbral_subtitle_box}" ${nimbral_long_cues}
  COMMAND "${Python3_EXECUTABLE}" -B "${nimbral_subtitle_sources_script}" "${nimbral_subtitle_sources_dir}"
  DEPENDS "${nimbral_subtitle_sources_script}"
  COMMENT "Generating subtitle sources"
  VERBATIM)
# 10 s of a black 640x360 picture under every kind of subtitle at the bottom, one track each: ASS with its own
# style (a white boxed line, and a green sign placed by \pos), PGS, DVD and the stage's plain text.
set(nimbral_subtitle_kinds "${NIMBRAL_TEST_MEDIA_DIR}/subtitle_kinds.mkv")
set(nimbral_styled_subtitle "${CMAKE_CURRENT_LIST_DIR}/styled.ass")
add_custom_command(
  OUTPUT "${nimbral_subtitle_kinds}"
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "color=black:size=640x360:rate=25:duration=10" -i "${nimbral_styled_subtitle}"
          -fix_sub_duration -i "${nimbral_subtitle_box}" -i "${nimbral_test_cue}"
          -map 0:v -map 1:s -map 2:s -map 2:s -map 3:s
          -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p
          -c:s:0 ass -c:s:1 copy -c:s:2 dvdsub -c:s:3 srt -f matroska "${nimbral_subtitle_kinds}"
  DEPENDS "${nimbral_styled_subtitle}" "${nimbral_subtitle_box}" "${nimbral_test_cue}"
  COMMENT "Generating subtitle kinds test media"
  VERBATIM)
# The same picture and box as DVB subtitles in MPEG-TS, as live channels send them.
set(nimbral_subtitle_dvb "${NIMBRAL_TEST_MEDIA_DIR}/subtitle_dvb.ts")
add_custom_command(
  OUTPUT "${nimbral_subtitle_dvb}"
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "color=black:size=640x360:rate=25:duration=10" -fix_sub_duration -i "${nimbral_subtitle_box}"
          -map 0:v -map 1:s -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:s dvbsub
          -f mpegts "${nimbral_subtitle_dvb}"
  DEPENDS "${nimbral_subtitle_box}"
  COMMENT "Generating DVB subtitle test media"
  VERBATIM)
# Three movies of 10 s of a small picture under one text track flagged default, each a cue of 1,000,000
# characters and the cue "Cue": SubRip text, SubRip bytes that are not UTF-8, and an ASS line. Copied as they
# are, as a hostile muxer would.
set(nimbral_long_cue_movies "${NIMBRAL_TEST_MEDIA_DIR}/long_cue_text.mkv" "${NIMBRAL_TEST_MEDIA_DIR}/long_cue_bytes.mkv"
                            "${NIMBRAL_TEST_MEDIA_DIR}/long_cue_ass.mkv")
set(nimbral_long_cue_inputs)
set(nimbral_long_cue_outputs)
set(input 0)
foreach(source movie IN ZIP_LISTS nimbral_long_cues nimbral_long_cue_movies)
  math(EXPR input "${input} + 1")
  list(APPEND nimbral_long_cue_inputs -i "${source}")
  list(APPEND nimbral_long_cue_outputs -map 0:v -map ${input}:s -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p
       -c:s copy -disposition:s:0 default -f matroska "${movie}")
endforeach()
add_custom_command(
  OUTPUT ${nimbral_long_cue_movies}
  COMMAND "${NIMBRAL_FFMPEG}" -hide_banner -loglevel error -nostdin -y
          -f lavfi -i "color=black:size=320x180:rate=25:duration=10" ${nimbral_long_cue_inputs}
          ${nimbral_long_cue_outputs}
  DEPENDS ${nimbral_long_cues}
  COMMENT "Generating long subtitle cue test media"
  VERBATIM)
add_custom_target(nimbral_test_media DEPENDS "${nimbral_test_stream}" "${nimbral_test_audio_stream}"
                                             "${nimbral_test_subtitled_movie}" "${nimbral_subtitle_kinds}"
                                             "${nimbral_subtitle_dvb}" ${nimbral_long_cue_movies})

function(nimbral_attach_test_media media_dir)
  foreach(program infrastructure_tests application_tests ui_gallery startup_process_tests)
    if(TARGET ${program})
      add_dependencies(${program} nimbral_test_media)
      # Relative to the program (tests/support/beside_program.h), so every clone compiles the same object.
      get_target_property(program_folder ${program} BINARY_DIR)
      file(RELATIVE_PATH media_folder "${program_folder}" "${media_dir}")
      target_compile_definitions(${program} PRIVATE NIMBRAL_TEST_MEDIA_DIR="${media_folder}")
    endif()
  endforeach()
endfunction()
# Deferred to the end of the top-level directory, so the include may come before or after tests/.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL nimbral_attach_test_media \"${NIMBRAL_TEST_MEDIA_DIR}\")")
