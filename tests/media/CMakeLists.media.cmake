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
add_custom_target(nimbral_test_media DEPENDS "${nimbral_test_stream}" "${nimbral_test_audio_stream}"
                                             "${nimbral_test_subtitled_movie}")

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
